// Play from Stopped starts with the file's first sample (or the sample a seek made while
// stopped names): libmpv plays a noise file through a PulseAudio null sink of the test's own,
// the sink's monitor is recorded, and the recording's first sound is looked up in the file.
// A start that lost the file's first milliseconds finds it further in.
#include <gtest/gtest.h>

#include <algorithm>
#include <chrono>
#include <cmath>
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <memory>
#include <ostream>
#include <string>
#include <thread>
#include <vector>

#include "platform/MpvEngine.h"
#include "player/playback/WmpPlayer.h"
#include "tests/support/LogCapture.h"
#include "tests/support/PulseNullSink.h"
#include "tests/support/TempDir.h"
#include "tests/support/Wait.h"

namespace {

constexpr long kRate = PulseNullSink::kRate;
// 200 ms of the file are compared; the start may be off by 5 ms at most.
constexpr long kCompared = kRate / 5;
constexpr long kTolerance = kRate / 200;
// Below this the monitor counts as silent (the noise never comes near it).
constexpr int kQuiet = 64;
constexpr size_t kNone = static_cast<size_t>(-1);

// White noise at a steady level from its very first sample, the same on every run: any stretch
// of it of a few milliseconds is found at one place of the file only. Written as a 16-bit
// stereo WAV file; the left channel is returned.
std::vector<int16_t> writeNoise(const CString& path, int seconds) {
    const uint32_t frames = static_cast<uint32_t>(kRate * seconds);
    std::vector<int16_t> left(frames);
    std::string data(frames * 4, '\0');
    uint32_t state = 12345;
    auto next = [&state] {
        // The low bits of this generator repeat soon; the high ones do not.
        state = state * 1664525u + 1013904223u;
        const int magnitude = 2000 + static_cast<int>((state >> 12) % 18000);
        return static_cast<int16_t>(state & 0x80000000u ? magnitude : -magnitude);
    };
    for (uint32_t i = 0; i < frames; i++) {
        left[i] = next();
        const int16_t right = next();
        std::memcpy(&data[i * 4], &left[i], 2);
        std::memcpy(&data[i * 4 + 2], &right, 2);
    }
    auto le32 = [](uint32_t v) {
        return std::string{char(v), char(v >> 8), char(v >> 16), char(v >> 24)};
    };
    auto le16 = [](uint16_t v) { return std::string{char(v), char(v >> 8)}; };
    const std::string header = "RIFF" + le32(36 + frames * 4) + "WAVEfmt " + le32(16) + le16(1) +
                               le16(2) + le32(kRate) + le32(kRate * 4) + le16(4) + le16(16) +
                               "data" + le32(frames * 4);
    TempDir::write(path, header + data);
    return left;
}

size_t firstSound(const std::vector<int16_t>& recording, size_t from) {
    for (size_t i = from; i < recording.size(); i++)
        if (std::abs(recording[i]) > kQuiet)
            return i;
    return kNone;
}

// The start of the first stretch of `length` silent frames at or after `from`.
size_t silenceFrom(const std::vector<int16_t>& recording, size_t from, size_t length) {
    size_t run = 0;
    for (size_t i = from; i < recording.size(); i++) {
        run = std::abs(recording[i]) > kQuiet ? 0 : run + 1;
        if (run == length)
            return i + 1 - length;
    }
    return kNone;
}

// Where in the file the recording's sound from `onset` on comes from: the offset (in frames)
// whose 200 ms match the recording's best, searched 100 ms either side of `expected`, and how
// well they match (1 for the same samples at any level).
struct Match {
    long offset = -1;
    double correlation = 0;
};

Match locate(const std::vector<int16_t>& file, const std::vector<int16_t>& recording, size_t onset,
             long expected) {
    Match best;
    double recordedEnergy = 0;
    for (long i = 0; i < kCompared; i++)
        recordedEnergy += double(recording[onset + i]) * recording[onset + i];
    const long first = std::max(0L, expected - kRate / 10);
    const long last = std::min(long(file.size()) - kCompared, expected + kRate / 10);
    for (long offset = first; offset <= last; offset++) {
        double product = 0, fileEnergy = 0;
        for (long i = 0; i < kCompared; i++) {
            product += double(recording[onset + i]) * file[offset + i];
            fileEnergy += double(file[offset + i]) * file[offset + i];
        }
        const double correlation = product / std::sqrt(recordedEnergy * fileEnergy);
        if (correlation > best.correlation)
            best = {offset, correlation};
    }
    return best;
}

struct Start {
    const char* name;
    double seekTo;   // a seek while stopped before Play; negative for none
    bool stopFirst;  // played, stopped and played again; the second start is checked
};

void PrintTo(const Start& start, std::ostream* out) {
    *out << start.name;
}

class SampleCompleteStartTest : public ::testing::TestWithParam<Start> {
protected:
    void SetUp() override {
        if (!PulseNullSink::installed())
            GTEST_SKIP() << "PulseAudio (pulseaudio, pulseaudio-utils) is not installed";
        ASSERT_TRUE(sink.ok()) << sink.error();
        tone = dir.file("noise.wav");
        file = writeNoise(tone, 30);
        ASSERT_TRUE(sink.startRecording()) << sink.error();
    }

    // Reads the recording until `ready` holds for it; false when the test's patience is spent
    // first. The recorder's data comes a good while after the sound.
    template <typename Ready>
    bool recordUntil(Ready ready) {
        const auto end = std::chrono::steady_clock::now() + std::chrono::milliseconds(kWaitMs);
        for (;;) {
            recording = sink.recorded();
            if (ready())
                return true;
            if (std::chrono::steady_clock::now() > end)
                return false;
            std::this_thread::sleep_for(std::chrono::milliseconds(20));
        }
    }

    // The moments a listener takes before pressing Play, on the sound server's clock (the
    // recording grows as the sink plays): long enough for anything the player set up while
    // stopped to settle on the sink.
    void listenerWaits() {
        const size_t from = sink.recorded().size();
        ASSERT_TRUE(recordUntil([&] { return recording.size() >= from + 3 * kRate; }));
    }

    // The recording's next sound from `from` on, once 700 ms of it are there; kNone on time-out.
    size_t nextSound(size_t from) {
        size_t onset = kNone;
        const auto heard = [&] {
            onset = firstSound(recording, from);
            return onset != kNone && recording.size() >= onset + kRate / 2 + kCompared;
        };
        recordUntil(heard);
        return heard() ? onset : kNone;
    }

    // The sound from `onset` on is the file from `seconds` on, and half a second later it still
    // plays on from there (a start made twice, or a moment of another place first, is not).
    void expectStartsAt(size_t onset, double seconds) {
        ASSERT_NE(onset, kNone) << "nothing was heard";
        const long expected = std::lround(seconds * kRate);
        const Match match = locate(file, recording, onset, expected);
        // Noise matches itself at 1 and anything else near 0; a loaded machine may let the
        // sound server play a moment of silence amid the 200 ms, which only lowers the match.
        EXPECT_GT(match.correlation, 0.5) << "what was heard is not the file";
        EXPECT_LE(std::labs(match.offset - expected), kTolerance)
            << "the sound began " << (match.offset - expected) * 1000.0 / kRate
            << " ms into the file from where it should";
        const Match later = locate(file, recording, onset + kRate / 2, match.offset + kRate / 2);
        EXPECT_GT(later.correlation, 0.5) << "half a second on, what was heard is not the file";
        EXPECT_LE(std::labs(later.offset - (match.offset + kRate / 2)), kTolerance)
            << "half a second on, the sound was "
            << (later.offset - match.offset - kRate / 2) * 1000.0 / kRate
            << " ms from where it began plus half a second";
    }

    testsupport::LogCapture log;
    PulseNullSink sink;
    TempDir dir;
    CString tone;
    std::vector<int16_t> file;
    std::vector<int16_t> recording;
};

TEST_P(SampleCompleteStartTest, PlayFromStoppedBeginsWithTheFirstSample) {
    const Start& start = GetParam();
    auto engine = std::make_unique<MpvEngine>(
        std::vector<MpvEngine::Option>{{"ao", "pulse"}, {"pulse-host", sink.server().c_str()}});
    ASSERT_EQ(engine->start([] {}), 1);
    WmpPlayer player(std::move(engine));
    ASSERT_EQ(player.InputOpen(tone.c_str()), 1);
    if (start.seekTo >= 0)
        player.seekSeconds(start.seekTo);
    listenerWaits();
    ASSERT_EQ(player.play(), 1);
    size_t onset = nextSound(0);
    if (start.stopFirst) {
        ASSERT_NE(onset, kNone) << "nothing was heard";
        player.stop();
        size_t silence = kNone;
        ASSERT_TRUE(recordUntil([&] {
            silence = silenceFrom(recording, onset + kCompared, kRate / 2);
            return silence != kNone;
        })) << "the sound went on after Stop";
        listenerWaits();
        ASSERT_EQ(player.play(), 1);
        onset = nextSound(silence);
    }
    expectStartsAt(onset, std::max(0.0, start.seekTo));
    player.close();
}

std::string startName(const ::testing::TestParamInfo<Start>& info) {
    return info.param.name;
}

INSTANTIATE_TEST_SUITE_P(Starts, SampleCompleteStartTest,
                         ::testing::Values(
                             // The file opened (as when the program starts), played later.
                             Start{"Open", -1, false},
                             // A song resumed where it stood: opened, sought, played later.
                             Start{"OpenAtTheStart", 0, false}, Start{"OpenInside", 1.5, false},
                             Start{"StopAndPlay", -1, true}),
                         startName);

}  // namespace
