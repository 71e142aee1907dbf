// Odd replies to the background version check: each ends in a clear yes or no, and only a
// well-formed higher version is announced as a newer release.
#include <gtest/gtest.h>

#include <chrono>
#include <future>
#include <memory>
#include <string>

#include "player/startup/AsyncVersionCheck.h"
#include "player/startup/VersionCheck.h"
#include "tests/support/LogCapture.h"
#include "tests/support/LoopbackServer.h"
#include "tests/support/TempDir.h"
#include "util/RegistryKey.h"
#include "util/SettingsNames.h"

using testsupport::LoopbackServer;

namespace {

constexpr time_t kNow = 1'700'000'000;
const std::string kOk = "HTTP/1.0 200 OK\r\n\r\n";

class VersionReplyTest : public ::testing::Test {
protected:
    TempDir settingsDir;
    ScopedEnv settingsEnv{"JUKOVANT_CONFIG_DIR", settingsDir.path().c_str()};
    testsupport::LogCapture log;

    // Runs one background check against a server that answers with reply (nothing at all
    // when it is empty) and gives its result and the published number it found.
    std::pair<BOOL, unsigned> check(const std::string& reply) {
        RegistryKey key(HKEY_LOCAL_MACHINE, kSettingsKey, FALSE);
        key.writeDWORD("DbRev", 0);
        LoopbackServer server([&reply](LoopbackServer::Connection& c) {
            c.readRequest();
            if (!reply.empty())
                c.write(reply);
        });
        auto owned = std::make_unique<VersionCheck>([](KVMap&) {}, CString(server.hostPort()));
        VersionCheck* check = owned.get();
        check->now = [] { return kNow; };
        check->timeOutMs = 5000;
        std::promise<BOOL> answer;
        AsyncVersionCheck async;
        EXPECT_TRUE(async.start(std::move(owned), [&](BOOL newer) { answer.set_value(newer); }));
        auto future = answer.get_future();
        if (future.wait_for(std::chrono::seconds(60)) != std::future_status::ready) {
            ADD_FAILURE() << "no answer";
            return {FALSE, 0};
        }
        async.wait();
        return {future.get(), check->publishedVersion()};
    }
};

}  // namespace

TEST_F(VersionReplyTest, OddRepliesEndInAClearAnswer) {
    std::string binary;
    for (int i = 0; i < 3000; ++i) binary += static_cast<char>((i * 151 + 7) & 0xFF);
    std::string manyPairs = kOk;
    for (int i = 0; i < 40000; ++i) manyPairs += "key" + std::to_string(i) + "=value\r\n";
    const struct {
        const char* name;
        std::string reply;
        BOOL newer;
        unsigned published;
    } cases[] = {
        {"no reply at all", "", FALSE, 0},
        {"binary garbage", binary, FALSE, 0},
        {"a body of binary garbage", kOk + binary, FALSE, 0},
        {"a megabyte of other pairs", manyPairs, FALSE, 0},
        {"a megabyte-long version", kOk + "license=" + std::string(1 << 20, 'x') + "\r\n", FALSE,
         0},
        {"letters before the number", kOk + "license=v9.0.0\r\n", FALSE, 0},
        {"letters after the number", kOk + "license=2.0.3beta\r\n", TRUE, 5003},
        {"letters in place of a field", kOk + "license=2.x.3\r\n", TRUE, 5003},
        {"no dots", kOk + "license=garbage\r\n", FALSE, 0},
        {"a zero version", kOk + "license=0.0.0\r\n", FALSE, 0},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        const auto [newer, published] = check(c.reply);
        EXPECT_EQ(newer, c.newer);
        EXPECT_EQ(published, c.published);
    }
}

// A negative field must not wrap round in the unsigned version number and be announced as a
// newer release.
TEST_F(VersionReplyTest, NegativeFieldsAreNoNewerRelease) {
    for (const char* version : {"-1.0.0", "2.-1.0", "2.0.-3"}) {
        SCOPED_TRACE(version);
        EXPECT_FALSE(check(kOk + "license=" + version + "\r\n").first);
    }
}
