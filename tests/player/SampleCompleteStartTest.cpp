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
#include <iostream>
#include <ostream>
#include <sstream>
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

// The recording's loud frames from `onset` on, `count` of them at most: the sound as it was
// played, without the silence a sound server plays amid it when the player is late (an
// underrun). The noise is never that quiet, so its frames are exactly the loud ones.
std::vector<int16_t> loudFrom(const std::vector<int16_t>& recording, size_t onset, size_t count) {
    std::vector<int16_t> loud;
    for (size_t i = onset; i < recording.size() && loud.size() < count; i++)
        if (std::abs(recording[i]) > kQuiet)
            loud.push_back(recording[i]);
    return loud;
}

// How many silent frames lie amid the sound between `onset` and `onset + span`.
long silenceAmid(const std::vector<int16_t>& recording, size_t onset, size_t span) {
    long quiet = 0;
    for (size_t i = onset; i < std::min(recording.size(), onset + span); i++)
        quiet += std::abs(recording[i]) <= kQuiet;
    return quiet;
}

// Where in the file the sound `heard` from `at` on comes from: the offset (in frames) whose
// 200 ms match it best, searched 100 ms either side of `expected`, and how well they match
// (1 for the same samples at any level).
struct Match {
    long offset = -1;
    double correlation = 0;
};

Match locate(const std::vector<int16_t>& file, const std::vector<int16_t>& heard, size_t at,
             long expected) {
    Match best;
    if (heard.size() < at + kCompared)
        return best;
    double heardEnergy = 0;
    for (long i = 0; i < kCompared; i++)
        heardEnergy += double(heard[at + i]) * heard[at + i];
    const long first = std::max(0L, expected - kRate / 10);
    const long last = std::min(long(file.size()) - kCompared, expected + kRate / 10);
    for (long offset = first; offset <= last; offset++) {
        double product = 0, fileEnergy = 0;
        for (long i = 0; i < kCompared; i++) {
            product += double(heard[at + i]) * file[offset + i];
            fileEnergy += double(file[offset + i]) * file[offset + i];
        }
        const double correlation = product / std::sqrt(heardEnergy * fileEnergy);
        if (correlation > best.correlation)
            best = {offset, correlation};
    }
    return best;
}

// What one start sounded like: empty `fault` when it began where it should and played on from
// there; otherwise what was wrong, and whether the player reported that the sound server
// underran meanwhile, which spoils the measurement rather than the start.
struct Heard {
    std::string fault;
    bool underran = false;
};

// The sound from `onset` on is the file from `seconds` on, and half a second later it still
// plays on from there (a start made twice, or a moment of another place first, is not). A
// moment of silence the server played amid the sound is left out: the song goes on after it.
Heard judge(const std::vector<int16_t>& file, const std::vector<int16_t>& recording, size_t onset,
            double seconds) {
    Heard heard;
    if (onset == kNone) {
        heard.fault = "nothing was heard";
        return heard;
    }
    const size_t span = kRate / 2 + kCompared;
    const std::vector<int16_t> loud = loudFrom(recording, onset, span);
    const long expected = std::lround(seconds * kRate);
    const Match match = locate(file, loud, 0, expected);
    const Match later = locate(file, loud, kRate / 2, match.offset + kRate / 2);
    std::ostringstream fault;
    if (match.correlation <= 0.5)
        fault << "what was heard is not the file (match " << match.correlation << ")";
    else if (std::labs(match.offset - expected) > kTolerance)
        fault << "the sound began " << (match.offset - expected) * 1000.0 / kRate
              << " ms into the file from where it should";
    else if (later.correlation <= 0.5)
        fault << "half a second on, what was heard is not the file (match " << later.correlation
              << ")";
    else if (std::labs(later.offset - (match.offset + kRate / 2)) > kTolerance)
        fault << "half a second on, the sound was "
              << (later.offset - match.offset - kRate / 2) * 1000.0 / kRate
              << " ms from where it began plus half a second";
    if (const long quiet = silenceAmid(recording, onset, span); quiet > 0 && fault.tellp() > 0)
        fault << " (" << quiet << " frames of silence amid the sound)";
    heard.fault = fault.str();
    return heard;
}

struct Start {
    const char* name;
    double seekTo;   // a seek while stopped before Play; negative for none
    bool stopFirst;  // played, stopped and played again; the second start is checked
};

void PrintTo(const Start& start, std::ostream* out) {
    *out << start.name;
}

// How many times a start is measured when the sound server underran during the measurement.
constexpr int kTries = 4;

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
    bool listenerWaits() {
        const size_t from = sink.recorded().size();
        return recordUntil([&] { return recording.size() >= from + 3 * kRate; });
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

    // Whether the player reported an underrun since the log held `before` lines.
    bool underrunLogged(size_t before) {
        const std::vector<std::string> lines = log.lines();
        for (size_t i = before; i < lines.size(); i++)
            if (lines[i].find("mpv: ") != std::string::npos &&
                lines[i].find("underrun") != std::string::npos)
                return true;
        return false;
    }

    // Plays the start once, from a player of its own, and judges what was heard.
    Heard playOnce(const Start& start) {
        auto engine = std::make_unique<MpvEngine>(std::vector<MpvEngine::Option>{
            {"ao", "pulse"}, {"pulse-host", sink.server().c_str()}});
        if (engine->start([] {}) != 1)
            return {"the engine did not start", false};
        WmpPlayer player(std::move(engine));
        if (player.InputOpen(tone.c_str()) != 1)
            return {"the file did not open", false};
        if (start.seekTo >= 0)
            player.seekSeconds(start.seekTo);
        const size_t logged = log.lines().size();
        if (!listenerWaits())
            return {"the recording stopped growing", false};
        const size_t from = recording.size();
        if (player.play() != 1)
            return {"Play failed", false};
        size_t onset = nextSound(from);
        if (start.stopFirst) {
            if (onset == kNone)
                return {"nothing was heard", false};
            player.stop();
            size_t silence = kNone;
            if (!recordUntil([&] {
                    silence = silenceFrom(recording, onset + kCompared, kRate / 2);
                    return silence != kNone;
                }))
                return {"the sound went on after Stop", false};
            if (!listenerWaits())
                return {"the recording stopped growing", false};
            if (player.play() != 1)
                return {"Play after Stop failed", false};
            onset = nextSound(silence);
        }
        Heard heard = judge(file, recording, onset, std::max(0.0, start.seekTo));
        // The player tells of an underrun when it notices, which may be a moment late.
        const auto end = std::chrono::steady_clock::now() + std::chrono::seconds(5);
        while (!heard.fault.empty() && !heard.underran) {
            player.drainEvents();
            heard.underran = underrunLogged(logged);
            if (std::chrono::steady_clock::now() > end)
                break;
            std::this_thread::sleep_for(std::chrono::milliseconds(50));
        }
        player.close();
        return heard;
    }

    testsupport::LogCapture log;
    PulseNullSink sink;
    TempDir dir;
    CString tone;
    std::vector<int16_t> file;
    std::vector<int16_t> recording;
};

// A start that lost samples fails at once. A measurement the sound server spoilt (it underran:
// the machine did not feed it in time, and what it played then says nothing of the start) is
// taken again, a few times at most; when every try was spoilt, this machine could not play in
// real time and nothing was measured, which the skip says.
TEST_P(SampleCompleteStartTest, PlayFromStoppedBeginsWithTheFirstSample) {
    const Start& start = GetParam();
    for (int attempt = 1; attempt <= kTries; attempt++) {
        const Heard heard = playOnce(start);
        if (heard.fault.empty())
            return;
        if (!heard.underran)
            FAIL() << heard.fault;
        std::cout << "try " << attempt << ": " << heard.fault
                  << ", after the player reported an underrun; once more\n";
    }
    GTEST_SKIP() << "the sound server underran during each of " << kTries
                 << " tries (the machine did not feed it in time): nothing was measured";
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
