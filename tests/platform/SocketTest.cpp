#include "platform/Socket.h"

#include <gtest/gtest.h>

#include <cerrno>
#include <chrono>
#include <csignal>
#include <memory>
#include <string>
#include <vector>

#include "tests/support/LoopbackServer.h"

using testsupport::LoopbackPort;
using testsupport::LoopbackServer;

namespace {

using Clock = std::chrono::steady_clock;

long long millisecondsSince(Clock::time_point start) {
    return std::chrono::duration_cast<std::chrono::milliseconds>(Clock::now() - start).count();
}

// Restores the default action of SIGPIPE (ending the process) for the test, so that a send
// that could raise it would end the test binary.
class DefaultSigpipe {
public:
    DefaultSigpipe() : old_(std::signal(SIGPIPE, SIG_DFL)) {}
    DefaultSigpipe(const DefaultSigpipe&) = delete;
    DefaultSigpipe& operator=(const DefaultSigpipe&) = delete;
    ~DefaultSigpipe() { std::signal(SIGPIPE, old_); }

private:
    void (*old_)(int);
};

}  // namespace

TEST(SocketTest, ExchangesBytesAndSeesThePeerClose) {
    std::string request;
    LoopbackServer server([&](LoopbackServer::Connection& c) {
        request = c.readRequest();
        c.write("abc");
        c.pause(30);
        c.write("defgh");
    });
    platform::Socket socket;
    ASSERT_TRUE(socket.connect("127.0.0.1", server.port(), 2000)) << socket.errorText();
    const std::string sent = "GET / HTTP/1.0\r\n\r\n";
    EXPECT_EQ(socket.send(sent.data(), static_cast<int>(sent.size()), 2000), int(sent.size()));

    std::string received;
    char buffer[16];
    for (int i = 0; i < 100; ++i) {
        const int n = socket.receive(buffer, sizeof buffer, 5000);
        ASSERT_GE(n, 0) << socket.errorText();
        if (n == 0)
            break;
        received.append(buffer, static_cast<size_t>(n));
    }
    EXPECT_EQ(received, "abcdefgh");
    EXPECT_EQ(socket.error(), 0);
    ASSERT_TRUE(server.waitFinished());
    EXPECT_EQ(request, sent);
}

TEST(SocketTest, ResolvesAHostName) {
    LoopbackServer server([](LoopbackServer::Connection& c) { c.write("hi"); });
    platform::Socket socket;
    // localhost may give ::1 first, where nothing listens: the next address is tried.
    ASSERT_TRUE(socket.connect("localhost", server.port(), 2000)) << socket.errorText();
    char buffer[8];
    EXPECT_EQ(socket.receive(buffer, sizeof buffer, 5000), 2);
}

TEST(SocketTest, RefusedConnectionIsAFailureWithItsReason) {
    LoopbackPort closed(false);
    platform::Socket socket;
    EXPECT_FALSE(socket.connect("127.0.0.1", closed.port(), 2000));
    EXPECT_FALSE(socket.isOpen());
    EXPECT_EQ(socket.error(), ECONNREFUSED);
    EXPECT_NE(socket.errorText().find("127.0.0.1 port " + std::to_string(closed.port())),
              std::string::npos)
        << socket.errorText();
}

TEST(SocketTest, BadArgumentsAndUnconnectedCallsFail) {
    platform::Socket socket;
    EXPECT_FALSE(socket.connect("", 80, 1000));
    EXPECT_EQ(socket.error(), EHOSTUNREACH);
    EXPECT_FALSE(socket.connect("127.0.0.1", 0, 1000));
    EXPECT_EQ(socket.error(), EINVAL);
    EXPECT_FALSE(socket.connect("127.0.0.1", 70000, 1000));
    EXPECT_EQ(socket.error(), EINVAL);

    char buffer[4];
    EXPECT_EQ(socket.send("x", 1, 1000), SOCKET_ERROR);
    EXPECT_EQ(socket.error(), ENOTCONN);
    EXPECT_EQ(socket.receive(buffer, sizeof buffer, 1000), SOCKET_ERROR);
    EXPECT_EQ(socket.error(), ENOTCONN);
}

TEST(SocketTest, ConnectGivesUpAfterItsTimeOut) {
    // A listener that never accepts: once its queue is full the kernel drops further
    // connection requests unanswered, so the next connect can only end by its time-out.
    LoopbackPort listener(true, 0);
    std::vector<std::unique_ptr<platform::Socket>> sockets;
    bool timedOut = false;
    for (int i = 0; i < 32 && !timedOut; ++i) {
        auto socket = std::make_unique<platform::Socket>();
        const auto start = Clock::now();
        if (!socket->connect("127.0.0.1", listener.port(), 200)) {
            EXPECT_EQ(socket->error(), ETIMEDOUT) << socket->errorText();
            EXPECT_GE(millisecondsSince(start), 200);
            EXPECT_LT(millisecondsSince(start), LoopbackServer::kBoundMs);
            timedOut = true;
        }
        sockets.push_back(std::move(socket));
    }
    EXPECT_TRUE(timedOut);
}

TEST(SocketTest, ReceiveFromASilentPeerTimesOut) {
    LoopbackServer server([](LoopbackServer::Connection& c) { c.readUntilClosed(); });
    platform::Socket socket;
    ASSERT_TRUE(socket.connect("127.0.0.1", server.port(), 2000));
    char buffer[16];
    const auto start = Clock::now();
    EXPECT_EQ(socket.receive(buffer, sizeof buffer, 200), SOCKET_ERROR);
    EXPECT_EQ(socket.error(), ETIMEDOUT);
    EXPECT_GE(millisecondsSince(start), 200);
    EXPECT_LT(millisecondsSince(start), LoopbackServer::kBoundMs);
}

TEST(SocketTest, SendToAPeerThatDoesNotReadTimesOut) {
    std::atomic<bool> done{false};
    LoopbackServer server(
        [&](LoopbackServer::Connection& c) { c.waitUntil([&] { return done.load(); }); });
    platform::Socket socket;
    ASSERT_TRUE(socket.connect("127.0.0.1", server.port(), 2000));
    // Far more than the kernel buffers of both ends hold.
    const std::string big(32 << 20, 'x');
    EXPECT_EQ(socket.send(big.data(), static_cast<int>(big.size()), 200), SOCKET_ERROR);
    EXPECT_EQ(socket.error(), ETIMEDOUT);
    done = true;
}

TEST(SocketTest, SendToAPeerThatHasClosedFailsWithoutEndingTheProcess) {
    DefaultSigpipe sigpipe;
    LoopbackServer server([](LoopbackServer::Connection&) {});
    platform::Socket socket;
    ASSERT_TRUE(socket.connect("127.0.0.1", server.port(), 2000));
    char buffer[16];
    ASSERT_EQ(socket.receive(buffer, sizeof buffer, 5000), 0) << socket.errorText();

    // The first sends may still be taken in; the peer's reset makes a later one fail.
    const std::string chunk(64 << 10, 'x');
    int result = 0;
    for (int i = 0; i < 200 && result != SOCKET_ERROR; ++i) {
        result = socket.send(chunk.data(), static_cast<int>(chunk.size()), 2000);
    }
    EXPECT_EQ(result, SOCKET_ERROR);
    EXPECT_TRUE(socket.error() == EPIPE || socket.error() == ECONNRESET) << socket.errorText();
}
