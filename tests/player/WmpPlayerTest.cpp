/*
 * Drives a WmpPlayer over a fake engine and checks the commands it sends, the state numbers it
 * reports, its log lines and the events its sink receives. The player owns the engine, and the
 * fixture keeps a raw pointer to script it and to read its calls. Commands go out at once and are
 * collected with take(), which also empties the record, so a test calls it first to drop the calls
 * of its setup. Events travel the other way in two steps: the engine queues them, and the sink
 * hears of them only when drainEvents() runs.
 */
#include "player/playback/WmpPlayer.h"

#include <gtest/gtest.h>

#include "tests/platform/FakeEngine.h"
#include "tests/support/LogCapture.h"
#include "tests/support/TempDir.h"

namespace {

using Calls = std::vector<std::string>;

// Keeps the callbacks as text in order of arrival, so that one comparison checks both which events
// came and their sequence. The callbacks with empty bodies leave no trace in it.
struct RecordingSink : WmpEvents {
    void OnErrorWmp() override { seen.push_back("Error"); }
    void OnMediaErrorWmp() override { seen.push_back("MediaError"); }
    void OnPlayStateChangeWmp(long state) override {
        seen.push_back("State " + std::to_string(state));
    }
    void OnPositionChangeWmp(double, double position) override {
        seen.push_back("Position " + std::to_string(static_cast<int>(position)));
    }
    void OnWarningWmp(long, long, const CString&) override { seen.push_back("Warning"); }
    void OnDeviceSyncErrorWmp() override {}
    void OnStatusChangeWmp() override {}
    void OnSwitchedToControlWmp() override {}
    void OnSwitchedToPlayerApplicationWmp() override {}
    void OnEndOfStreamWmp(long) override { seen.push_back("EndOfStream"); }
    std::vector<std::string> seen;
};

class WmpPlayerTest : public ::testing::Test {
protected:
    WmpPlayerTest() {
        // The raw pointer is taken before the move, which leaves the unique_ptr null; it stays
        // usable as long as the player keeps the engine.
        auto owned = std::make_unique<FakeEngine>();
        engine = owned.get();
        // Started before the player gets it, because InputOpen fails on an engine that was never
        // started.
        engine->start([this] { wakes++; });
        player = std::make_unique<WmpPlayer>(std::move(owned));
        player->setEventSink(&sink);
        song = dir.file("song.flac");
        // The file must exist and be readable for InputOpen to get as far as the engine, but the
        // fake does not need real audio in it.
        TempDir::write(song, "not really audio");
        engine->take();
    }

    testsupport::LogCapture log;
    TempDir dir;
    CString song;
    FakeEngine* engine = nullptr;
    std::unique_ptr<WmpPlayer> player;
    RecordingSink sink;
    int wakes = 0;
};

TEST_F(WmpPlayerTest, OpenLoadsPausedAndPlayStarts) {
    EXPECT_EQ(player->play(), 0) << "play before any open";
    EXPECT_TRUE(engine->take().empty());

    ASSERT_EQ(player->InputOpen(song.c_str()), 1);
    EXPECT_EQ(player->playState(), WmpPlayer::kReady);
    EXPECT_TRUE(player->isStopped());
    EXPECT_EQ(engine->take(), (Calls{"load " + std::string(song.c_str())}));
    ASSERT_EQ(player->play(), 1);
    EXPECT_TRUE(player->isPlaying());
    EXPECT_EQ(engine->take(), Calls{"resume"});
    EXPECT_EQ(log.linesStarting("InputOpen:"), (Calls{"InputOpen: " + std::string(song.c_str())}));
    EXPECT_TRUE(log.has("WMP status0:"));  // nothing opened yet: an empty status
    EXPECT_TRUE(log.has("WMP status2: Ready"));
    EXPECT_TRUE(log.has("WMP playstate: 3"));
}

// Four ways to fail, each with its own log line: an unreadable file, a file the engine refuses, no
// engine at all, and an engine not started. After the first two, play returns 0 as well.
TEST_F(WmpPlayerTest, OpenFailuresKeepThePathAndSayWhy) {
    CString missing = dir.file("gone.mp3");
    EXPECT_EQ(player->InputOpen(missing.c_str()), 0);
    EXPECT_EQ(player->fileName(), missing);
    EXPECT_TRUE(log.has("file unreadable: " + std::string(missing.c_str())));
    EXPECT_EQ(player->play(), 0);

    // The song itself is readable, so this failure can come only from the engine.
    engine->refused.insert(song.c_str());
    EXPECT_EQ(player->InputOpen(song.c_str()), 0);
    EXPECT_TRUE(
        log.has("WMP open failed: " + std::string(song.c_str()) + " unrecognized file format"));
    EXPECT_EQ(player->play(), 0);

    WmpPlayer none(nullptr);
    EXPECT_EQ(none.InputOpen(song.c_str()), 0);
    EXPECT_TRUE(log.has("WMP unitialized:0"));
    EXPECT_EQ(none.majorVersion(), 0);

    auto unstarted = std::make_unique<FakeEngine>();
    WmpPlayer broken(std::move(unstarted));
    EXPECT_EQ(broken.InputOpen(song.c_str()), 0);
    EXPECT_TRUE(log.has("WMP unitialized:1"));
    EXPECT_EQ(broken.majorVersion(), 0);
}

TEST_F(WmpPlayerTest, StopPausesAtTheStartAndPlayRestarts) {
    ASSERT_EQ(player->InputOpen(song.c_str()), 1);
    player->play();
    // A position other than 0, so that the check after stop shows a real return to the start.
    engine->positionValue = 42;
    engine->take();
    player->stop();
    EXPECT_EQ(engine->take(), (Calls{"pause", "seek 0.0"}));
    EXPECT_EQ(player->playState(), WmpPlayer::kStopped);
    EXPECT_EQ(player->position(), 0);
    player->play();
    EXPECT_EQ(engine->take(), Calls{"resume"}) << "the file stays loaded";

    player->pause();
    EXPECT_EQ(player->playState(), WmpPlayer::kPaused);
    EXPECT_FALSE(player->isStopped());
    player->close();
    EXPECT_EQ(player->playState(), WmpPlayer::kUndefined);
    EXPECT_EQ(player->play(), 0);
}

// Reaching the end passes through state 8 before settling in 1, and EndOfStream comes ahead of
// both.
TEST_F(WmpPlayerTest, EndOfMediaIsEightThenStopped) {
    ASSERT_EQ(player->InputOpen(song.c_str()), 1);
    player->play();
    sink.seen.clear();
    engine->push(EngineEvent::kEnded);
    // The push has already called the wake callback, though nothing has reached the sink yet.
    EXPECT_EQ(wakes, 1);
    EXPECT_TRUE(sink.seen.empty()) << "events wait for the owner";
    player->drainEvents();
    EXPECT_EQ(sink.seen, (Calls{"EndOfStream", "State 8", "State 1"}));
    EXPECT_TRUE(player->isStopped());

    // Played again after its end, the file is loaded again first.
    engine->take();
    EXPECT_EQ(player->play(), 1);
    EXPECT_EQ(engine->take(), (Calls{"load " + std::string(song.c_str()), "resume"}));
}

// Errors add up: the first failure logs "a", and the second logs "a, b", the same text logErrors()
// returns.
TEST_F(WmpPlayerTest, FailureGoesToTheErrorQueue) {
    ASSERT_EQ(player->InputOpen(song.c_str()), 1);
    player->play();
    sink.seen.clear();
    engine->push(EngineEvent::kFailed, "a");
    player->drainEvents();
    EXPECT_EQ(sink.seen, (Calls{"State 1", "MediaError"}));
    // Placed straight in the engine's queue without push; drainEvents picks it up all the same.
    engine->events.push_back(EngineEvent{EngineEvent::kFailed, "b"});
    player->drainEvents();
    EXPECT_EQ(player->logErrors(), "a, b");
    EXPECT_EQ(log.linesStarting("WMP:"), (Calls{"WMP:a", "WMP:a, b"}));

    // Events after close belong to nobody.
    player->close();
    // Cleared after close, so that anything close itself reported does not count.
    sink.seen.clear();
    engine->push(EngineEvent::kEnded);
    player->drainEvents();
    EXPECT_TRUE(sink.seen.empty());
}

TEST_F(WmpPlayerTest, StatesThatCountAsStopped) {
    struct Case {
        const char* steps;
        long state;
        bool stopped;
    };
    // o open, p play, z pause, s stop, c close
    const Case cases[] = {
        {"", 0, true},     {"o", 10, true},  {"op", 3, false},
        {"opz", 2, false}, {"ops", 1, true}, {"opc", 0, true},
    };
    for (const Case& c : cases) {
        // Brings the player back to state 0 between cases; the case without steps depends on it.
        player->close();
        for (const char* step = c.steps; *step; step++) {
            if (*step == 'o')
                player->InputOpen(song.c_str());
            if (*step == 'p')
                player->play();
            if (*step == 'z')
                player->pause();
            if (*step == 's')
                player->stop();
            if (*step == 'c')
                player->close();
        }
        EXPECT_EQ(player->playState(), c.state) << c.steps;
        EXPECT_EQ(player->isStopped(), c.stopped) << c.steps;
    }
    // The end of media: not stopped while the state is 8.
    player->InputOpen(song.c_str());
    player->play();
    // The state is 8 only during the callback, since drainEvents ends in state 1, so isStopped has
    // to be sampled from inside it.
    struct Probe : RecordingSink {
        WmpPlayer* player = nullptr;
        std::vector<bool> stoppedAt8;
        void OnPlayStateChangeWmp(long state) override {
            if (state == 8)
                stoppedAt8.push_back(player->isStopped());
        }
    } probe;
    probe.player = player.get();
    player->setEventSink(&probe);
    engine->push(EngineEvent::kEnded);
    player->drainEvents();
    // A single false also proves that state 8 was reported exactly once.
    EXPECT_EQ(probe.stoppedAt8, std::vector<bool>{false});
}

TEST_F(WmpPlayerTest, ArithmeticOfProgressSeekAndVolume) {
    ASSERT_EQ(player->InputOpen(song.c_str()), 1);
    // Starting from -1 shows that progress really writes the percentage even when the duration is
    // 0.
    int position = -1, duration = -1, percent = -1;
    player->progress(position, duration, percent);
    EXPECT_EQ(percent, 0) << "a media of 0 seconds";

    engine->durationValue = 240.9;
    engine->positionValue = 90.7;
    player->progress(position, duration, percent);
    EXPECT_EQ(position, 90);
    EXPECT_EQ(duration, 240);
    // 90.7 of 240.9 seconds is about 37.6 percent, and the fraction is cut off, not rounded.
    EXPECT_EQ(percent, 37);

    engine->durationValue = 200;
    engine->take();
    // Only the lower end is limited: 105 percent of 200 seconds seeks to 210, past the end, while
    // -10 becomes 0.
    player->seekPercent(105);
    player->seekPercent(-10);
    player->seekPercent(50);
    EXPECT_EQ(engine->take(), (Calls{"seek 210.0", "seek 0.0", "seek 100.0"}));

    // Volume is held to 0 through 100 at both ends, and a value out of range still returns 1.
    EXPECT_EQ(player->setVolume(150), 1);
    EXPECT_EQ(player->setVolume(-3), 1);
    EXPECT_EQ(player->setVolume(64), 1);
    EXPECT_EQ(engine->take(), (Calls{"volume 100", "volume 0", "volume 64"}));
}

// Text without a dot is read whole, so "12" gives 12, and empty text gives 0.
TEST_F(WmpPlayerTest, MajorVersionIsTheTextBeforeTheFirstDot) {
    const std::pair<const char*, int> cases[] = {
        {"35.1", 35}, {"10.0.0.3646", 10}, {"9.00.00.2980", 9}, {"", 0}, {"12", 12}};
    for (const auto& [text, major] : cases) {
        engine->version = text;
        EXPECT_EQ(player->majorVersion(), major) << text;
    }
    EXPECT_TRUE(log.has("WMP version: 10.0.0.3646"));
}

}  // namespace
