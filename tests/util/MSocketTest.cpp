#include "util/MSocket.h"

#include <gtest/gtest.h>

#include <atomic>
#include <cerrno>
#include <chrono>
#include <string>
#include <thread>

#include "tests/support/LoopbackServer.h"

using testsupport::LoopbackServer;

TEST(MSocketTest, ReceiveTakesAtMostOneBlockAndCutsTheTextAtAZeroByte) {
    // The second write waits until the client has read the first, so that a loaded machine
    // can never hand both to one Receive.
    std::atomic<bool> firstRead{false};
    LoopbackServer server([&firstRead](LoopbackServer::Connection& c) {
        c.write(std::string(6000, 'a'));
        c.waitUntil([&firstRead] { return firstRead.load(); });
        c.write(std::string("ab\0cd", 5));
    });
    MSocket socket;
    ASSERT_TRUE(socket.Connect("127.0.0.1", server.port(), 2000)) << socket.GetLastErrorText();
    int total = 0;
    while (total < 6000) {
        CString out;
        const int n = socket.Receive(out, 5000, 0);
        ASSERT_GT(n, 0) << socket.GetLastErrorText();
        EXPECT_LE(n, MSocket::kReceiveSize);
        EXPECT_EQ(out, CString(std::string(static_cast<size_t>(n), 'a')));
        total += n;
    }
    ASSERT_EQ(total, 6000);
    firstRead = true;
    CString out;
    EXPECT_EQ(socket.Receive(out, 5000, 0), 5);
    EXPECT_EQ(out, "ab");
    EXPECT_EQ(socket.Receive(out, 5000, 0), 0);
    EXPECT_EQ(MSocket::GetLastError(), 0);
}

TEST(MSocketTest, SendAndReceiveReportTimeOutsAsErrors) {
    std::string request;
    LoopbackServer server([&](LoopbackServer::Connection& c) { request = c.readRequest(); });
    MSocket socket;
    ASSERT_TRUE(socket.Connect("127.0.0.1", server.port(), 2000));
    CString out = "stale";
    EXPECT_EQ(socket.Receive(out, 100, 0), SOCKET_ERROR);
    EXPECT_EQ(MSocket::GetLastError(), ETIMEDOUT);
    EXPECT_EQ(out, "");

    EXPECT_EQ(socket.Send("GET / HTTP/1.0\r\n\r\n", 2000, 0), 18);
    EXPECT_EQ(MSocket::GetLastError(), 0);
    ASSERT_TRUE(server.waitFinished());
    EXPECT_EQ(request, "GET / HTTP/1.0\r\n\r\n");
}

TEST(MSocketTest, ACallWhileAnotherIsBlockedReturnsZeroWithInProgress) {
    std::atomic<bool> sawBusy{false};
    LoopbackServer server([&](LoopbackServer::Connection& c) {
        c.waitUntil([&] { return sawBusy.load(); });
        c.write("z");
    });
    MSocket socket;
    ASSERT_TRUE(socket.Connect("127.0.0.1", server.port(), 2000));

    int blockedResult = -2;
    CString blockedOut;
    // The two calls may meet either way round: the blocking one retries while it is the one
    // turned away, and the probes leave it room between them.
    std::thread blocked([&] {
        for (int i = 0; i < 2000; ++i) {
            blockedResult = socket.Receive(blockedOut, 0, 0);
            if (blockedResult != 0 || MSocket::GetLastError() != EINPROGRESS)
                break;
            std::this_thread::sleep_for(std::chrono::milliseconds(1));
        }
    });
    for (int i = 0; i < 1000 && !sawBusy; ++i) {
        std::this_thread::sleep_for(std::chrono::milliseconds(5));
        CString out;
        const int n = socket.Receive(out, 1, 0);
        if (n == 0 && MSocket::GetLastError() == EINPROGRESS)
            sawBusy = true;
    }
    blocked.join();
    EXPECT_TRUE(sawBusy);
    EXPECT_EQ(blockedResult, 1);
    EXPECT_EQ(blockedOut, "z");
}
