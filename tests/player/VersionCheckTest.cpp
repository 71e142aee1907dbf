/*
 * Checks the search for a newer release against servers on the loopback address and a fixed clock,
 * so that an answer depends on the reply and the stored time. The fixture gives each test its own
 * settings directory and stores zero as the time of the last attempt, which makes a check due.
 * checkFor builds a check for one host, isNewer sends the request, and the tests read back the
 * verdict, the published number and the stored time. The last test runs such a check through
 * AsyncVersionCheck on another thread.
 */
#include "player/startup/VersionCheck.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <atomic>
#include <chrono>
#include <future>
#include <string>
#include <thread>

#include "player/startup/AsyncVersionCheck.h"
#include "tests/support/LogCapture.h"
#include "tests/support/LoopbackServer.h"
#include "tests/support/TempDir.h"
#include "util/RegistryKey.h"
#include "util/SettingsNames.h"

using testsupport::LoopbackServer;

namespace {

// Fits a DWORD, so the casts below lose nothing and the stored time can be compared exactly.
constexpr time_t kNow = 1'700'000'000;
// The expected form body, percent-encoded. checkFor also sets DbLocation, which is absent here, so
// the exact comparison shows that the music folder's path is not sent.
constexpr const char* kBody =
    "version=%3F&VERSION=2.0.2%202007-01-16%2022%3A50%3A18&RemoteType=None&Skin=JVClassic";

// The default 12345 differs from the values the tests store, so a missing entry can't pass for a
// stored zero.
DWORD lastAttempt() {
    RegistryKey key(HKEY_LOCAL_MACHINE, kSettingsKey, FALSE);
    return key.readDWORD("DbRev", 12345);
}

void setLastAttempt(DWORD value) {
    RegistryKey key(HKEY_LOCAL_MACHINE, kSettingsKey, FALSE);
    key.writeDWORD("DbRev", value);
}

std::unique_ptr<VersionCheck> checkFor(const std::string& hostPort) {
    auto check = std::make_unique<VersionCheck>(
        [](KVMap& settings) {
            settings.set("RemoteType", "None");
            settings.set("Skin", "JVClassic");
            settings.set("DbLocation", "/home/someone/music");
        },
        CString(hostPort));
    check->now = [] { return kNow; };
    check->timeOutMs = 2000;
    return check;
}

// A server that answers one request with reply and keeps what it was sent.
struct Replying {
    explicit Replying(std::string reply)
        : server([this, reply = std::move(reply)](LoopbackServer::Connection& c) {
              request = c.readRequest();
              c.write(reply);
          }) {}
    // Declared before server, so the string exists before the handler can write to it and is
    // destroyed after the server. Read it after waitFinished.
    std::string request;
    LoopbackServer server;
};

class VersionCheckTest : public ::testing::Test {
protected:
    // A settings file of the test's own: tests of other programs run side by side.
    TempDir settingsDir;
    ScopedEnv settingsEnv{"JUKOVANT_CONFIG_DIR", settingsDir.path().c_str()};

    // Runs once the members are built, so the zero lands in the test's own settings directory.
    void SetUp() override { setLastAttempt(0); }
    testsupport::LogCapture log;
};

TEST(VersionNumberTest, DottedTextsAsNumbers) {
    const struct {
        const char* text;
        unsigned number;
    } cases[] = {{"2.0.2", 5002}, {"2.1", 5025}, {"3", 7500},      {"2.0.3", 5003},
                 {"", 0},         {"x.y.z", 0},  {"1.2.3.4", 2553}};
    for (const auto& c : cases) EXPECT_EQ(VersionCheck::versionNumber(c.text), c.number) << c.text;
    // A patch of 25 weighs as much as one minor step: both texts come to 5025.
    EXPECT_EQ(VersionCheck::versionNumber("2.0.25"), VersionCheck::versionNumber("2.1.0"));
    EXPECT_EQ(checkFor("")->ownVersion(), 5002u);
}

// The license pair decides: 2.0.3 gives 5003, above the program's own 5002. Other pairs in the
// reply stay readable through get.
TEST_F(VersionCheckTest, OnePostWithTheFormBodyAndANewerReleaseIsReported) {
    Replying peer("HTTP/1.0 200 OK\r\nContent-Type: text/plain\r\n\r\nx=1\r\nlicense=2.0.3\r\n");
    auto check = checkFor(peer.server.hostPort());
    EXPECT_TRUE(check->isNewer());
    EXPECT_TRUE(peer.server.waitFinished());

    const std::string body = kBody;
    EXPECT_EQ(body.size(), 84u);
    EXPECT_EQ(peer.request,
              "POST /dl/current_rev.php HTTP/1.0\r\nHost: 127.0.0.1\r\n"
              "Content-Type: application/x-www-form-urlencoded\r\n"
              "Content-Length: 84\r\n\r\n" +
                  body)
        << peer.request;
    EXPECT_EQ(check->get("x"), "1");
    EXPECT_EQ(lastAttempt(), static_cast<DWORD>(kNow));
    EXPECT_EQ(log.linesStarting("tVer:"), std::vector<std::string>{"tVer:5002"});
    EXPECT_EQ(log.linesStarting("pVer:"), std::vector<std::string>{"pVer:5003"});
}

TEST_F(VersionCheckTest, RepliesThatAnnounceNothingNewer) {
    const struct {
        const char* reply;
        unsigned published;
    } cases[] = {{"HTTP/1.0 200 OK\r\n\r\nlicense=2.0.2\r\n", 5002},
                 {"HTTP/1.0 200 OK\r\n\r\nother=3.0.0\r\n", 0},
                 {"HTTP/1.0 200 OK\r\n\r\nlicense=\r\n", 0},
                 {"HTTP/1.0 200 OK\r\n\r\n", 0},
                 {"HTTP/1.0 500 Server Error\r\n\r\nlicense=9.9.9\r\n", 0},
                 {"garbage without any header end", 0}};
    for (const auto& [reply, published] : cases) {
        // The round before stored kNow; without this reset the next check would not be due and
        // would send nothing.
        setLastAttempt(0);
        Replying peer(reply);
        auto check = checkFor(peer.server.hostPort());
        EXPECT_FALSE(check->isNewer()) << reply;
        EXPECT_EQ(check->publishedVersion(), published) << reply;
        // The attempt counts even when it brought nothing.
        EXPECT_EQ(lastAttempt(), static_cast<DWORD>(kNow)) << reply;
    }
}

// The first line alone would announce 9.0.0, so a no here means the oversized reply is dropped
// whole, not read up to a limit. The server stops at the first write that fails.
TEST_F(VersionCheckTest, ATenMegabyteReplyIsRefused) {
    LoopbackServer server([](LoopbackServer::Connection& c) {
        c.readRequest();
        c.write("HTTP/1.0 200 OK\r\n\r\nlicense=9.0.0\r\n");
        const std::string block(1 << 20, 'a');
        for (int i = 0; i < 10 && c.write(block); ++i) {
        }
    });
    auto check = checkFor(server.hostPort());
    EXPECT_FALSE(check->isNewer());
}

TEST_F(VersionCheckTest, AServerThatNeverAnswersEndsInTheTimeOut) {
    LoopbackServer server([](LoopbackServer::Connection& c) {
        c.readRequest();
        // Keeps the connection open without a reply, so the client's own time-out of 200 ms has to
        // end the wait.
        c.readUntilClosed();
    });
    auto check = checkFor(server.hostPort());
    check->timeOutMs = 200;
    EXPECT_FALSE(check->isNewer());
    // Tells an attempt that failed from one that was not due, where checked stays false.
    EXPECT_TRUE(check->checked);
}

// Not due, or no host: nothing is sent (the server never sees a connection) and the stored
// time stays as it was.
TEST_F(VersionCheckTest, NothingIsSentBeforeThirtyDaysOrWithoutAHost) {
    const struct {
        const char* what;
        DWORD last;
        bool host;
    } cases[] = {
        {"ten days ago", static_cast<DWORD>(kNow - 10 * 86400), true},
        {"one second short", static_cast<DWORD>(kNow - VersionCheck::kPeriodSeconds + 1), true},
        {"clock set back", static_cast<DWORD>(kNow + 100), true},
        {"no host", 0, false},
    };
    for (const auto& c : cases) {
        setLastAttempt(c.last);
        // Atomic because the server's handler sets it while the test's thread reads it.
        std::atomic<bool> connected{false};
        LoopbackServer server([&](LoopbackServer::Connection&) { connected = true; });
        auto check = checkFor(c.host ? server.hostPort() : "");
        EXPECT_FALSE(check->isNewer()) << c.what;
        EXPECT_FALSE(check->checked) << c.what;
        // Gives a stray connection time to reach the server before the flag is read.
        std::this_thread::sleep_for(std::chrono::milliseconds(50));
        EXPECT_FALSE(connected) << c.what;
        EXPECT_EQ(lastAttempt(), c.last) << c.what;
    }
    // Exactly thirty days is due again.
    setLastAttempt(static_cast<DWORD>(kNow - VersionCheck::kPeriodSeconds));
    // Asks only whether a check is due, so no server is needed at this address.
    EXPECT_TRUE(checkFor("127.0.0.1:1")->dueNow());
}

TEST_F(VersionCheckTest, TheHostIsASettingThatIsEmptyByDefault) {
    EXPECT_EQ(VersionCheck::configuredHost(), "");
    {
        RegistryKey key(HKEY_LOCAL_MACHINE, kSettingsKey, FALSE);
        key.writeString(settings::kVersionCheckHost, "updates.example.org:8080");
    }
    EXPECT_EQ(VersionCheck::configuredHost(), "updates.example.org:8080");
    EXPECT_EQ(VersionCheck::noticeText("updates.example.org:8080"),
              "New version available at http://updates.example.org:8080/");
    RegistryKey key(HKEY_LOCAL_MACHINE, kSettingsKey, FALSE);
    key.writeString(settings::kVersionCheckHost, "");
}

TEST_F(VersionCheckTest, TheAsynchronousCheckAnswersFromItsOwnThread) {
    Replying peer("HTTP/1.0 200 OK\r\n\r\nlicense=2.0.3\r\n");
    // Carries the callback's result and its thread's id back to the test. It is declared before
    // async, so it is destroyed after it.
    std::promise<std::pair<BOOL, std::thread::id>> answer;
    AsyncVersionCheck async;
    ASSERT_TRUE(async.start(checkFor(peer.server.hostPort()), [&](BOOL newer) {
        answer.set_value({newer, std::this_thread::get_id()});
    }));
    auto future = answer.get_future();
    ASSERT_EQ(future.wait_for(std::chrono::seconds(10)), std::future_status::ready);
    const auto [newer, thread] = future.get();
    EXPECT_TRUE(newer);
    EXPECT_NE(thread, std::this_thread::get_id());

    // Due no more: nothing starts and done is never called.
    AsyncVersionCheck again;
    // The first check stored kNow as the last attempt, so this one is refused for its time and the
    // next also lacks a host.
    EXPECT_FALSE(again.start(checkFor(peer.server.hostPort()), [](BOOL) { FAIL(); }));
    EXPECT_FALSE(again.start(checkFor(""), [](BOOL) { FAIL(); }));
}

}  // namespace
