#include "platform/QuitSignals.h"

#include <gtest/gtest.h>
#include <poll.h>

#include <csignal>
#include <string>
#include <vector>

namespace {

// Waits (a generous time) until the pipe has something to read.
bool readable(int fd) {
    pollfd watched{fd, POLLIN, 0};
    return poll(&watched, 1, 60000) == 1;
}

// The signals that end a run arrive through the pipe, in order, instead of ending the process;
// once the object is gone the earlier handling is back.
TEST(QuitSignals, TheQuitSignalsArriveThroughThePipeUntilTheObjectGoes) {
    static volatile sig_atomic_t earlier = 0;
    struct sigaction mine {};
    mine.sa_handler = [](int) { earlier = earlier + 1; };
    sigemptyset(&mine.sa_mask);
    struct sigaction saved {};
    ASSERT_EQ(sigaction(SIGHUP, &mine, &saved), 0);
    {
        QuitSignals signals;
        EXPECT_EQ(signals.readFd(), -1);
        EXPECT_TRUE(signals.take().empty());
        std::string error;
        ASSERT_TRUE(signals.install(error)) << error;
        QuitSignals second;
        EXPECT_FALSE(second.install(error)) << "one at a time";
        EXPECT_EQ(error, "the quit signals are already taken");

        for (int number : {SIGTERM, SIGHUP, SIGINT}) ASSERT_EQ(raise(number), 0);
        ASSERT_TRUE(readable(signals.readFd()));
        EXPECT_EQ(signals.take(), (std::vector<int>{SIGTERM, SIGHUP, SIGINT}));
        EXPECT_TRUE(signals.take().empty());
        EXPECT_EQ(earlier, 0);
        EXPECT_STREQ(QuitSignals::name(SIGTERM), "SIGTERM");
        EXPECT_STREQ(QuitSignals::name(SIGUSR1), "a signal");
    }
    ASSERT_EQ(raise(SIGHUP), 0);
    EXPECT_EQ(earlier, 1) << "the earlier handler is back";
    sigaction(SIGHUP, &saved, nullptr);

    // A later object may take them again.
    QuitSignals again;
    std::string error;
    EXPECT_TRUE(again.install(error)) << error;
}

// A run that is ending leaves them ignored: a burst of them that lasts beyond the object no
// longer ends the process by the default action.
TEST(QuitSignals, ARunThatEndsLeavesThemIgnored) {
    {
        QuitSignals signals;
        std::string error;
        ASSERT_TRUE(signals.install(error)) << error;
        ASSERT_EQ(raise(SIGTERM), 0);
        ASSERT_TRUE(readable(signals.readFd()));
        EXPECT_EQ(signals.take(), std::vector<int>{SIGTERM});
        signals.ignoreAfterwards();
    }
    for (int number : {SIGTERM, SIGHUP, SIGINT}) {
        struct sigaction now {};
        ASSERT_EQ(sigaction(number, nullptr, &now), 0);
        EXPECT_EQ(now.sa_handler, SIG_IGN) << QuitSignals::name(number);
        ASSERT_EQ(raise(number), 0);  // (the test goes on)
        signal(number, SIG_DFL);
    }
}

}  // namespace
