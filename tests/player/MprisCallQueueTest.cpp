// The bus's calls taken up together: a burst costs the window a few commands, and leaves the
// player where the same calls taken up one by one would have left it.
#include "player/desktop/MprisCallQueue.h"

#include <gtest/gtest.h>

#include <functional>
#include <random>
#include <sstream>
#include <string>
#include <vector>

#include "player/desktop/MprisProperties.h"

namespace {

using Kind = MprisCall::Kind;

// The window in numbers: a playlist of songs of known lengths and ReplayGains, the entry the
// loop stands on, the transport, the position and the volume slider, with each command's
// effect as the window has it (its Pause resumes a paused song) and a count of the work done.
class ModelPort : public MprisPlayerPort {
public:
    struct Song {
        double length;
        int gain;
    };
    struct Work {
        int moves = 0;  // each one opens a song
        int commands = 0;
        int seeks = 0;
        int volumes = 0;
    };
    struct State {
        int index;
        MprisStatus status;
        double position;
        int slider;
        bool operator==(const State& o) const {
            return index == o.index && status == o.status && position == o.position &&
                   slider == o.slider;
        }
    };

    explicit ModelPort(std::vector<Song> songs) : songs_(std::move(songs)) {}

    void setListener(MprisPortListener*) override {}

    MprisStatus status() override { return state.status; }
    MprisTrack track() override {
        MprisTrack track;
        track.file = CString("/music/") + std::to_string(state.index).c_str() + ".mp3";
        track.lengthSeconds = songs_[static_cast<size_t>(state.index)].length;
        return track;
    }
    double positionSeconds() override { return state.position; }
    int volume() override { return state.slider; }
    void setVolume(int volume) override {
        ++work.volumes;
        base_ = volume;
        state.slider = volume;
    }
    int entryCount() override { return static_cast<int>(songs_.size()); }
    void run(MainCommand command) override {
        ++work.commands;
        MprisStatus& s = state.status;
        switch (command) {
            case MainCommand::kPlay:
                s = MprisStatus::kPlaying;
                break;
            case MainCommand::kPause:
                s = s == MprisStatus::kPlaying  ? MprisStatus::kPaused
                    : s == MprisStatus::kPaused ? MprisStatus::kPlaying
                                                : s;
                break;
            case MainCommand::kPlayPause:
                s = s == MprisStatus::kPlaying ? MprisStatus::kPaused : MprisStatus::kPlaying;
                break;
            case MainCommand::kStop:
                s = MprisStatus::kStopped;
                state.position = 0;
                break;
            default:
                ADD_FAILURE() << "command " << static_cast<int>(command);
        }
    }
    void skip(int entries) override {
        ++work.moves;
        const int count = entryCount();
        state.index = ((state.index + entries) % count + count) % count;
        state.status = MprisStatus::kPlaying;
        state.position = 0;
        state.slider = base_ + songs_[static_cast<size_t>(state.index)].gain;
    }
    void seekTo(double seconds) override {
        ++work.seeks;
        state.position = seconds;
    }
    void raise() override {}
    void quit() override {}

    State state{0, MprisStatus::kPlaying, 10, 50};
    Work work;

private:
    std::vector<Song> songs_;
    int base_ = 50;
};

// Long songs and short ones (a Seek of some seconds passes their end), each with a gain.
const std::vector<ModelPort::Song> kSongs = {{120, 0},  {15, 3}, {150, -2}, {8, 5},
                                             {200, -4}, {30, 1}, {100, 2}};

MprisCall call(Kind kind, qlonglong microseconds = 0, int volume = 0) {
    MprisCall c;
    c.kind = kind;
    c.microseconds = microseconds;
    c.volume = volume;
    return c;
}

MprisCall setPosition(int entry, double seconds) {
    MprisCall c = call(Kind::kSetPosition, static_cast<qlonglong>(seconds * 1e6));
    c.trackId = mpris::trackId(CString("/music/") + std::to_string(entry).c_str() + ".mp3");
    return c;
}

std::string describe(const std::vector<MprisCall>& calls) {
    std::ostringstream text;
    for (const MprisCall& c : calls)
        text << static_cast<int>(c.kind) << ":" << c.microseconds / 1000000 << ":" << c.volume
             << " ";
    return text.str();
}

std::string describe(const ModelPort::State& s) {
    std::ostringstream text;
    text << "entry " << s.index << ", status " << static_cast<int>(s.status) << ", at "
         << s.position << " s, slider " << s.slider;
    return text.str();
}

// Runs the queue until every call is taken up; the number of turns it took.
int takeUp(MprisCallQueue& queue, ModelPort& port) {
    int turns = 0;
    while (!queue.empty() && turns < 100000) {
        queue.run(port);
        ++turns;
    }
    return turns;
}

// Where the calls leave the player when each is taken up alone, as a lone call is.
ModelPort::State oneByOne(const std::vector<MprisCall>& calls, ModelPort::State start) {
    ModelPort port(kSongs);
    port.state = start;
    MprisCallQueue queue;
    for (const MprisCall& c : calls) {
        queue.add(c);
        takeUp(queue, port);
    }
    return port.state;
}

TEST(MprisCallQueueTest, ABurstOfTenThousandCallsCostsAFewCommandsAndEndsWhereOneByOneWould) {
    constexpr int kBurst = 10000;
    const ModelPort::State playing{2, MprisStatus::kPlaying, 10, 50};
    const ModelPort::State stopped{2, MprisStatus::kStopped, 0, 50};
    struct Case {
        const char* what;
        ModelPort::State start;
        std::function<MprisCall(int)> nth;
        int calls;
        ModelPort::Work most;  // at most this much work
    };
    const Case cases[] = {
        {"Next", playing, [](int) { return call(Kind::kNext); }, kBurst, {1, 0, 0, 0}},
        {"Previous", playing, [](int) { return call(Kind::kPrevious); }, kBurst + 1, {1, 0, 0, 0}},
        // Back where it was: the entry starts again, as Next then Previous would start it.
        {"Next and Previous",
         playing,
         [](int i) { return call(i % 2 ? Kind::kPrevious : Kind::kNext); },
         kBurst,
         {1, 0, 0, 0}},
        {"PlayPause, an even count",
         playing,
         [](int) { return call(Kind::kPlayPause); },
         kBurst,
         {0, 0, 0, 0}},
        {"PlayPause, an odd count",
         playing,
         [](int) { return call(Kind::kPlayPause); },
         kBurst + 1,
         {0, 1, 0, 0}},
        // The first one plays, the second pauses.
        {"PlayPause from a stop",
         stopped,
         [](int) { return call(Kind::kPlayPause); },
         kBurst,
         {0, 2, 0, 0}},
        {"Pause", playing, [](int) { return call(Kind::kPause); }, kBurst, {0, 1, 0, 0}},
        {"Stop and Play",
         playing,
         [](int i) { return call(i % 2 ? Kind::kPlay : Kind::kStop); },
         kBurst,
         {0, 2, 0, 0}},
        {"Volume",
         playing,
         [](int i) { return call(Kind::kVolume, 0, i % 101); },
         kBurst,
         {0, 0, 0, 1}},
        // 10,000 steps of 5 ms: 50 s on.
        {"Seek", playing, [](int) { return call(Kind::kSeek, 5000); }, kBurst, {0, 0, 1, 0}},
        {"SetPosition",
         playing,
         [](int i) { return setPosition(2, i % 140); },
         kBurst,
         {0, 0, 1, 0}},
        // The move's ReplayGain builds on the volume before it; the last one is set after.
        {"Next and Volume",
         playing,
         [](int i) { return i % 2 ? call(Kind::kVolume, 0, i % 90) : call(Kind::kNext); },
         kBurst - 1,
         {1, 0, 0, 2}},
        {"everything",
         playing,
         [](int i) {
             switch (i % 6) {
                 case 0:
                     return call(Kind::kNext);
                 case 1:
                     return call(Kind::kPlayPause);
                 case 2:
                     return call(Kind::kVolume, 0, i % 100);
                 case 3:
                     return call(Kind::kPrevious);
                 case 4:
                     return call(Kind::kPause);
                 default:
                     return call(Kind::kSeek, -1000);
             }
         },
         kBurst,
         {1, 3, 1, 2}},
    };
    for (const Case& c : cases) {
        std::vector<MprisCall> calls;
        for (int i = 0; i < c.calls; ++i) calls.push_back(c.nth(i));
        ModelPort port(kSongs);
        port.state = c.start;
        MprisCallQueue queue;
        for (const MprisCall& each : calls) queue.add(each);
        EXPECT_EQ(takeUp(queue, port), 1) << c.what;
        const ModelPort::State expected = oneByOne(calls, c.start);
        EXPECT_TRUE(port.state == expected)
            << c.what << ": " << describe(port.state) << ", one by one " << describe(expected);
        EXPECT_LE(port.work.moves, c.most.moves) << c.what;
        EXPECT_LE(port.work.commands, c.most.commands) << c.what;
        EXPECT_LE(port.work.seeks, c.most.seeks) << c.what;
        EXPECT_LE(port.work.volumes, c.most.volumes) << c.what;
    }
}

// A Seek past the end of the song is a Next. After a move the song it leads to is known only
// once the move is made: the calls after a Seek past its end wait for the next turn, and then
// work on the song that Seek led to.
TEST(MprisCallQueueTest, ASeekPastTheEndMovesOnAndTheRestWaitsForTheSongItLedTo) {
    ModelPort port(kSongs);
    port.state = {2, MprisStatus::kPlaying, 30, 50};
    MprisCallQueue queue;
    for (const MprisCall& c :
         {call(Kind::kNext), call(Kind::kSeek, 5000000), call(Kind::kSeek, 4000000),
          call(Kind::kPause), call(Kind::kSeek, 6000000)})
        queue.add(c);
    // Next reaches the song of 8 s; 5 + 4 = 9 s is past its end: the song after it.
    MprisCallQueue::Outcome outcome = queue.run(port);
    EXPECT_EQ(outcome.calls, 3);
    EXPECT_FALSE(outcome.moved);
    EXPECT_EQ(port.work.moves, 2);
    EXPECT_EQ(port.work.seeks, 0);
    EXPECT_EQ(port.state.index, 4);
    EXPECT_EQ(queue.size(), 2u);
    // The Pause and the Seek go to the song of 200 s.
    outcome = queue.run(port);
    EXPECT_EQ(outcome.calls, 2);
    EXPECT_TRUE(outcome.moved);
    EXPECT_EQ(outcome.seconds, 6);
    EXPECT_TRUE(queue.empty());
    EXPECT_TRUE(port.state == (ModelPort::State{4, MprisStatus::kPaused, 6, 46}))
        << describe(port.state);

    // Calls a song cannot take leave it alone: another song's position, one past its end; a
    // step back past its start stops at the start.
    queue.add(setPosition(3, 5));
    queue.add(setPosition(4, 250));
    queue.add(call(Kind::kSeek, -100000000));
    outcome = queue.run(port);
    EXPECT_TRUE(outcome.moved);
    EXPECT_EQ(outcome.seconds, 0);
    EXPECT_EQ(port.state.index, 4);
}

// Any run of calls, taken up together, ends where taking them up one by one ends. The runs
// keep Seeks off the songs between two moves, which a burst passes without opening them.
TEST(MprisCallQueueTest, TogetherEndsWhereOneByOneEnds) {
    std::mt19937 random(20240611);
    auto pick = [&random](int n) { return std::uniform_int_distribution<int>(0, n - 1)(random); };
    const Kind transport[] = {Kind::kPlay, Kind::kPause, Kind::kPlayPause, Kind::kStop,
                              Kind::kVolume};
    auto anyOf = [&](bool seeks, int entry, int seconds) {
        const int choice = pick(seeks ? 7 : 5);
        if (choice == 5)
            return call(Kind::kSeek, (pick(2 * seconds + 1) - seconds) * 1000000LL);
        if (choice == 6)
            return setPosition(pick(3) ? entry : pick(7), pick(seconds * 3));
        return call(transport[choice], 0, pick(101));
    };
    for (int round = 0; round < 400; ++round) {
        // Before the moves, on the song of 120 s: never past its end.
        std::vector<MprisCall> calls;
        for (int i = pick(5); i > 0; --i) calls.push_back(anyOf(true, 0, 10));
        const int moves = pick(4);
        for (int i = 0; i < moves; ++i) {
            calls.push_back(call(pick(2) ? Kind::kNext : Kind::kPrevious));
            for (int j = pick(3); j > 0; --j) calls.push_back(anyOf(false, 0, 0));
        }
        // After them, on whatever song they reach: often past the end of a short one.
        for (int i = pick(8); i > 0; --i) calls.push_back(anyOf(true, pick(7), 20));
        const ModelPort::State start{0, static_cast<MprisStatus>(pick(3)), 10, 50};
        ModelPort port(kSongs);
        port.state = start;
        MprisCallQueue queue;
        for (const MprisCall& c : calls) queue.add(c);
        takeUp(queue, port);
        const ModelPort::State expected = oneByOne(calls, start);
        ASSERT_TRUE(port.state == expected)
            << "calls " << describe(calls) << "\nfrom " << describe(start) << "\ntogether "
            << describe(port.state) << "\none by one " << describe(expected);
    }
}

}  // namespace
