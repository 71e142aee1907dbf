#include "util/CSMTP.h"

#include <gtest/gtest.h>

#include <chrono>
#include <csignal>
#include <string>
#include <utility>
#include <vector>

#include "tests/support/LogCapture.h"
#include "tests/support/LoopbackServer.h"
#include "util/KVMap.h"

using testsupport::LoopbackPort;
using testsupport::LoopbackServer;

namespace {

using Clock = std::chrono::steady_clock;

// A KVMap that also records every set, to show that parseQuery goes through the virtual set.
class RecordingMap : public KVMap {
public:
    void set(const CString& key, const CString& value) override {
        calls.emplace_back(key.str(), value.str());
        KVMap::set(key, value);
    }
    std::vector<std::pair<std::string, std::string>> calls;
};

std::vector<std::string> toVector(const CStringArray& array) {
    std::vector<std::string> out;
    for (int i = 0; i < array.GetSize(); ++i) out.push_back(array[i].str());
    return out;
}

// Sends bytes in pieces of pieceSize with a short pause after each.
void writeInPieces(LoopbackServer::Connection& c, const std::string& bytes, size_t pieceSize) {
    for (size_t at = 0; at < bytes.size(); at += pieceSize) {
        if (!c.write(std::string_view(bytes).substr(at, pieceSize)))
            return;
        c.pause(2);
    }
}

class CSMTPTest : public ::testing::Test {
protected:
    void SetUp() override {
        ASSERT_TRUE(log_.opened());
        headerLines_.Add("kept header");
        bodyLines_.Add("kept body");
    }
    std::string log() const { return log_.text(); }

    // A request to server whose reply fails; the line arrays must stay as they were.
    void expectFailure(CSMTP& client, const std::string& hostPort, const CString& body,
                       const std::string& logPart) {
        EXPECT_EQ(client.httpRequest(headerLines_, bodyLines_, CString(hostPort), "", "/q", body),
                  0);
        EXPECT_EQ(toVector(headerLines_), std::vector<std::string>{"kept header"});
        EXPECT_EQ(toVector(bodyLines_), std::vector<std::string>{"kept body"});
        EXPECT_NE(log().find(logPart), std::string::npos) << log();
        EXPECT_FALSE(client.IsOpen());
    }

    testsupport::LogCapture log_;
    CStringArray headerLines_;
    CStringArray bodyLines_;
};

}  // namespace

TEST_F(CSMTPTest, PostsTheExactRequestAndReassemblesASplitReply) {
    std::string request;
    LoopbackServer server([&](LoopbackServer::Connection& c) {
        request = c.readRequest();
        for (const char* piece : {"HTTP/1.0 200 OK\r\nCon", "tent-Type: text/plain\r\n", "\r",
                                  "\n\r\nx=1&", "y=2\r\nlicense=2.0.3\r\n"}) {
            c.write(piece);
            c.pause(20);
        }
    });
    CString body;
    CSMTP::appendQueryPair(body, "version", "?");
    CSMTP::appendQueryPair(body, "VERSION", "2.0.2 2007-01-16 22:50:18");
    CSMTP::appendQueryPair(body, "RemoteType", "Irman");
    CSMTP::appendQueryPair(body, "Skin", "JVClassic");
    const std::string expectedBody =
        "version=%3F&VERSION=2.0.2%202007-01-16%2022%3A50%3A18&RemoteType=Irman&Skin=JVClassic";
    ASSERT_EQ(body.str(), expectedBody);

    CSMTP client;
    ASSERT_EQ(client.httpRequest(headerLines_, bodyLines_, CString(server.hostPort()), "",
                                 "/dl/current_rev.php", body),
              1)
        << log();
    EXPECT_EQ(request,
              "POST /dl/current_rev.php HTTP/1.0\r\n"
              "Host: 127.0.0.1\r\n"
              "Content-Type: application/x-www-form-urlencoded\r\n"
              "Content-Length: " +
                  std::to_string(expectedBody.size()) + "\r\n\r\n" + expectedBody);
    EXPECT_EQ(toVector(headerLines_), (std::vector<std::string>{"kept header", "HTTP/1.0 200 OK",
                                                                "Content-Type: text/plain"}));
    EXPECT_EQ(toVector(bodyLines_),
              (std::vector<std::string>{"kept body", "x=1&y=2", "license=2.0.3"}));
    EXPECT_FALSE(client.IsOpen());

    KVMap reply;
    for (int i = 1; i < bodyLines_.GetSize(); ++i) CSMTP::parseQuery(reply, bodyLines_[i]);
    EXPECT_EQ(reply.get("x"), "1");
    EXPECT_EQ(reply.get("y"), "2");
    EXPECT_EQ(reply.get("license"), "2.0.3");
}

TEST_F(CSMTPTest, EmptyBodySendsAGetWithTheExtraHeaders) {
    std::string request;
    LoopbackServer server([&](LoopbackServer::Connection& c) {
        request = c.readRequest();
        c.write("HTTP/1.1 204 No Content\r\n\r\n");
    });
    CSMTP client;
    ASSERT_EQ(client.httpRequest(headerLines_, bodyLines_, CString(server.hostPort()),
                                 "X-One: 1\r\nX-Two: 2\r\n", "/p?q=1", ""),
              1)
        << log();
    EXPECT_EQ(request,
              "GET /p?q=1 HTTP/1.0\r\nHost: 127.0.0.1\r\nX-One: 1\r\nX-Two: 2\r\n"
              "Content-Length: 0\r\n\r\n");
    EXPECT_EQ(toVector(headerLines_),
              (std::vector<std::string>{"kept header", "HTTP/1.1 204 No Content"}));
    EXPECT_EQ(toVector(bodyLines_), std::vector<std::string>{"kept body"});
}

TEST_F(CSMTPTest, ReadsAReplyOfManyPiecesUntilTheServerCloses) {
    std::string body;
    std::vector<std::string> expected{"kept body"};
    for (int i = 0; i < 400; ++i) {
        const std::string line = "key" + std::to_string(i) + "=" + std::string(40, 'v');
        expected.push_back(line);
        body += line + "\r\n";
    }
    ASSERT_GT(body.size(), 3u * MSocket::kReceiveSize);
    LoopbackServer server([&](LoopbackServer::Connection& c) {
        c.readRequest();
        writeInPieces(c, "HTTP/1.0 200 OK\r\n\r\n" + body, 777);
    });
    CSMTP client;
    ASSERT_EQ(
        client.httpRequest(headerLines_, bodyLines_, CString(server.hostPort()), "", "/", "a=1"), 1)
        << log();
    EXPECT_EQ(toVector(bodyLines_), expected);
}

TEST_F(CSMTPTest, AZeroByteEndsTheReplyText) {
    LoopbackServer server([&](LoopbackServer::Connection& c) {
        c.readRequest();
        c.write(std::string("HTTP/1.0 200 OK\r\n\r\na=1\r\n\0b=2\r\n", 29));
        c.pause(20);
        c.write("c=3\r\n");
    });
    CSMTP client;
    ASSERT_EQ(client.httpRequest(headerLines_, bodyLines_, CString(server.hostPort()), "", "/", ""),
              1);
    EXPECT_EQ(toVector(bodyLines_), (std::vector<std::string>{"kept body", "a=1"}));
}

TEST_F(CSMTPTest, ErrorStatusesAndRepliesThatAreNotHttpAreFailures) {
    const std::pair<std::string, std::string> cases[] = {
        {"HTTP/1.0 404 Not Found\r\n\r\nx=1\r\n", "server answered HTTP/1.0 404 Not Found"},
        {"HTTP/1.1 500 Internal Server Error\r\nA: b\r\n\r\n",
         "server answered HTTP/1.1 500 Internal Server Error"},
        {"SSH-2.0-OpenSSH_9.2\r\n", "not an HTTP reply"},
        {"x=1&y=2\r\n", "not an HTTP reply"},
        {"HTTP/1.0 2000 OK\r\n\r\n", "not an HTTP reply"},
        {"HTTP/1.0 200 OK\r\nA: b\r\n", "reply has no end of header"},
        {"", "not an HTTP reply"},
    };
    for (const auto& [reply, logPart] : cases) {
        SCOPED_TRACE(reply);
        LoopbackServer server([&](LoopbackServer::Connection& c) {
            c.readRequest();
            writeInPieces(c, reply, 10);
        });
        CSMTP client;
        expectFailure(client, server.hostPort(), "a=1",
                      "httpRequest: " + server.hostPort() + "/q: " + logPart);
    }
}

TEST_F(CSMTPTest, RefusedConnectionIsAFailureAndLogged) {
    LoopbackPort closed(false);
    CSMTP client;
    const std::string hostPort = "127.0.0.1:" + std::to_string(closed.port());
    expectFailure(client, hostPort, "",
                  "OpenConnection: connect to 127.0.0.1 port " + std::to_string(closed.port()) +
                      ": Connection refused\r\n");
}

TEST_F(CSMTPTest, WithoutAPortTheRequestGoesToTheDefaultPort) {
    EXPECT_EQ(CSMTP().defaultPort(), 80u);
    for (const char* hostPort : {"127.0.0.1", "127.0.0.1:"}) {
        SCOPED_TRACE(hostPort);
        std::string request;
        // Port 80 may be taken (or be refused to a user): a free port stands in for it.
        LoopbackServer server([&](LoopbackServer::Connection& c) {
            request = c.readRequest();
            c.write("HTTP/1.0 200 OK\r\n\r\nok=1\r\n");
        });
        ASSERT_TRUE(server.ok());
        CSMTP client;
        client.setDefaultPort(server.port());
        ASSERT_EQ(client.httpRequest(headerLines_, bodyLines_, hostPort, "", "/", ""), 1) << log();
        EXPECT_EQ(request.rfind("GET / HTTP/1.0\r\nHost: 127.0.0.1\r\n", 0), 0u) << request;
    }
    EXPECT_EQ(toVector(bodyLines_), (std::vector<std::string>{"kept body", "ok=1", "ok=1"}));
}

TEST_F(CSMTPTest, MissingHostOrBadPortSendsNothing) {
    CSMTP client;
    expectFailure(client, "", "", "OpenConnection: connect: no host name given");
    expectFailure(client, ":8080", "", "OpenConnection: connect: no host name given");
    expectFailure(client, "127.0.0.1:abc", "",
                  "httpRequest: 127.0.0.1:abc/q: the port is not a number");
    expectFailure(client, "127.0.0.1:70000", "",
                  "httpRequest: 127.0.0.1:70000/q: the port is not a number");
}

TEST_F(CSMTPTest, SilentServerFailsAfterTheTimeOut) {
    LoopbackServer server([](LoopbackServer::Connection& c) { c.readUntilClosed(); });
    CSMTP client;
    EXPECT_EQ(client.requestTimeOut(), 5000u);
    client.setRequestTimeOut(300);
    const auto start = Clock::now();
    expectFailure(client, server.hostPort(), "a=1", "no complete reply within 300 ms");
    const auto elapsed = Clock::now() - start;
    EXPECT_GE(elapsed, std::chrono::milliseconds(300));
    EXPECT_LT(elapsed, std::chrono::milliseconds(LoopbackServer::kBoundMs));
}

TEST_F(CSMTPTest, TheTimeOutBoundsTheWholeReplyNotEachPiece) {
    LoopbackServer server([](LoopbackServer::Connection& c) {
        c.readRequest();
        c.write("HTTP/1.0 200 OK\r\n");
        for (int i = 0; i < 400 && c.write("a"); ++i) c.pause(25);
    });
    CSMTP client;
    client.setRequestTimeOut(300);
    const auto start = Clock::now();
    expectFailure(client, server.hostPort(), "a=1", "no complete reply within 300 ms");
    EXPECT_LT(Clock::now() - start, std::chrono::milliseconds(LoopbackServer::kBoundMs));
}

TEST_F(CSMTPTest, PeerClosingAtOnceIsAFailureThatDoesNotEndTheProcess) {
    const auto old = std::signal(SIGPIPE, SIG_DFL);
    {
        LoopbackServer server([](LoopbackServer::Connection&) {});
        CSMTP client;
        expectFailure(client, server.hostPort(), "a=1", "httpRequest: " + server.hostPort());
    }
    {
        // A body far larger than the socket buffers: the send itself meets the closed peer.
        LoopbackServer server([](LoopbackServer::Connection&) {});
        CSMTP client;
        expectFailure(client, server.hostPort(), CString(std::string(32 << 20, 'x')),
                      "send failed: send: ");
    }
    std::signal(SIGPIPE, old);
}

TEST_F(CSMTPTest, SendThatTimesOutIsAFailure) {
    std::atomic<bool> done{false};
    LoopbackServer server(
        [&](LoopbackServer::Connection& c) { c.waitUntil([&] { return done.load(); }); });
    CSMTP client;
    client.setRequestTimeOut(300);
    expectFailure(client, server.hostPort(), CString(std::string(32 << 20, 'x')),
                  "send failed: send: Connection timed out");
    done = true;
}

TEST_F(CSMTPTest, OversizedReplyIsAFailure) {
    LoopbackServer server([](LoopbackServer::Connection& c) {
        c.readRequest();
        c.write("HTTP/1.0 200 OK\r\n\r\n");
        c.write(std::string(CSMTP::kMaxReplyBytes + 1, 'x'));
    });
    CSMTP client;
    expectFailure(client, server.hostPort(), "a=1", "reply longer than");
}

TEST(CSMTPQueryTest, ParseQueryStoresNonEmptyPairsInOrderWithoutDecoding) {
    using Pairs = std::vector<std::pair<std::string, std::string>>;
    const std::pair<std::string, Pairs> cases[] = {
        {"key1=val1&key2=val2", {{"key1", "val1"}, {"key2", "val2"}}},
        {"x=1&y=2", {{"x", "1"}, {"y", "2"}}},
        {"a=&=b&c=d", {{"c", "d"}}},
        {"k=1&k=2", {{"k", "1"}, {"k", "2"}}},
        {"a=b=c", {{"a", "b"}}},
        {"x=%41+1", {{"x", "%41+1"}}},
        {"&&x=1&", {{"x", "1"}}},
        {"novalue", {}},
    };
    for (const auto& [text, expected] : cases) {
        RecordingMap map;
        EXPECT_EQ(CSMTP::parseQuery(map, CString(text)), 1) << text;
        EXPECT_EQ(map.calls, expected) << text;
    }
    RecordingMap map;
    CSMTP client;
    client.parseQuery(map, "k=1&k=2");
    EXPECT_EQ(map.get("k"), "2");
    EXPECT_EQ(map.count(), 1);

    RecordingMap empty;
    EXPECT_EQ(CSMTP::parseQuery(empty, ""), 0);
    EXPECT_TRUE(empty.calls.empty());
}

TEST(CSMTPQueryTest, AppendQueryPairEncodesAndJoinsWithAmpersands) {
    CString query;
    CSMTP::appendQueryPair(query, "a b", "1/2");
    EXPECT_EQ(query, "a%20b=1%2F2");
    CSMTP::appendQueryPair(query, "c", "d&e=f");
    EXPECT_EQ(query, "a%20b=1%2F2&c=d%26e%3Df");
    CSMTP::appendQueryPair(query, "", "");
    EXPECT_EQ(query, "a%20b=1%2F2&c=d%26e%3Df&=");
}
