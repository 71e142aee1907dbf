/*
 * Checks the editor's ReplayGain analysis and tagging, using the flac and metaflac programs as
 * references for gains, peaks and accepted rates. Audio is synthesised into temporary files, the
 * editor is run on them, and the tags it writes are read back. Other tests cover albums, refused
 * files and file permissions. The last two call the gain functions directly, where gain_start has
 * to come before samples are fed and gain_take_title then hands out the result.
 */
#include <gtest/gtest.h>

#include <climits>
#include <cstdlib>
#include <string>
#include <vector>

#include "JVTag/flacedit/FlacReplayGain.h"
#include "tests/JVTag/flacedit/FlacEditTestSupport.h"

using namespace flacedit_test;

namespace {

using Strings = std::vector<std::string>;

// Pink noise whose loudness changes within the file, so that the loudest windows differ.
const Strings kNoise = {"synth", "4", "pinknoise", "vol",  "0.3",
                        "synth", "4", "sine",      "amod", "0.7"};

// Reads the number in front of the unit; strtod stops at the space, so "-3.21 dB" gives -3.21. The
// unit is checked with EXPECT because gtest's ASSERT macros cannot be used in a function that
// returns a value.
double gainOf(const std::string& text) {
    EXPECT_NE(text.find(" dB"), std::string::npos) << text;
    return std::strtod(text.c_str(), nullptr);
}

// Compares parsed numbers rather than text, which tolerates a small rounding difference: 0.01 dB
// for gains and 1e-6 for peaks. The reference loudness is a fixed text and must match exactly.
void expectSameGain(const CommentBlock& ours, const CommentBlock& encoder, const char* what) {
    for (const char* gain : {"REPLAYGAIN_TRACK_GAIN", "REPLAYGAIN_ALBUM_GAIN"}) {
        EXPECT_NEAR(gainOf(commentValue(ours, gain)), gainOf(commentValue(encoder, gain)), 0.01)
            << what << " " << gain;
    }
    for (const char* peak : {"REPLAYGAIN_TRACK_PEAK", "REPLAYGAIN_ALBUM_PEAK"}) {
        EXPECT_NEAR(std::strtod(commentValue(ours, peak).c_str(), nullptr),
                    std::strtod(commentValue(encoder, peak).c_str(), nullptr), 1e-6)
            << what << " " << peak;
    }
    EXPECT_EQ(commentValue(ours, "REPLAYGAIN_REFERENCE_LOUDNESS"), "89.0 dB") << what;
}

}  // namespace

// Compares the editor's tags with those the flac encoder computes while encoding the same WAV
// file, over several rates, channel counts and depths.
TEST(FlacEditReplayGainTest, AgreesWithTheEncodersOwnAnalysis) {
    struct Case {
        unsigned rate, channels, bits;
    };
    const Case cases[] = {{44100, 1, 16}, {44100, 2, 16}, {48000, 1, 24},
                          {48000, 2, 24}, {22050, 2, 8},  {8000, 1, 16}};
    for (const Case& c : cases) {
        const std::string what = std::to_string(c.rate) + " Hz " + std::to_string(c.channels) +
                                 " ch " + std::to_string(c.bits) + " bit";
        TempDir dir;
        const std::string ref = makeFlac(dir, "ref.flac", c.rate, c.channels, c.bits, kNoise, true);
        // The same audio without tags: the encoder is run on the same WAV file again.
        const std::string wav = ref + ".wav";
        const std::string ours = dir.file("ours.flac").str();
        ASSERT_EQ(runProcess({"/usr/bin/flac", "-s", "-f", "-o", ours, wav}).status, 0);
        // The snapshot follows the encoding and precedes the edit, so it describes the untagged
        // file's audio.
        const AudioSnapshot audio(ours);
        const RunResult run = runEditor({"--add-replay-gain", ours});
        EXPECT_EQ(run.result, 1) << what << run.err;
        EXPECT_EQ(run.err, "");
        expectSameGain(readComments(ours), readComments(ref), what.c_str());
        audio.expectIntact();
    }
}

// metaflac --add-replay-gain is the reference: at every rate it takes, the four values read
// as it prints them. Above 48 kHz the analysis sees every second or fourth sample; a stream of
// 16-sample frames feeds it blocks shorter than the filters' history.
TEST(FlacEditReplayGainTest, AgreesWithMetaflacAtEveryRateItTakes) {
    struct Case {
        // FLAC's smallest block size is 16 samples, the value the last three rows use.
        unsigned rate, channels, bits, blockSize;  // blockSize 0: the encoder's choice
    };
    const Case cases[] = {
        {8000, 1, 16, 0},    {11025, 2, 16, 0},  {12000, 1, 16, 0},  {16000, 2, 16, 0},
        {18900, 2, 16, 0},   {22050, 1, 16, 0},  {24000, 2, 16, 0},  {28000, 1, 16, 0},
        {32000, 2, 16, 0},   {36000, 1, 16, 0},  {37800, 2, 16, 0},  {44100, 2, 16, 0},
        {48000, 2, 24, 0},   {56000, 2, 16, 0},  {64000, 1, 24, 0},  {72000, 2, 16, 0},
        {88200, 2, 24, 0},   {96000, 2, 24, 0},  {112000, 1, 16, 0}, {128000, 2, 24, 0},
        {144000, 2, 16, 0},  {176400, 2, 24, 0}, {192000, 2, 24, 0}, {96000, 2, 24, 16},
        {192000, 1, 16, 16}, {44100, 2, 16, 16},
    };
    const Strings noise = {"synth", "1.5", "pinknoise", "vol",  "0.3",
                           "synth", "1.5", "sine",      "amod", "0.7"};
    for (const Case& c : cases) {
        const std::string what = std::to_string(c.rate) + " Hz " + std::to_string(c.channels) +
                                 " ch " + std::to_string(c.bits) + " bit, blocks of " +
                                 std::to_string(c.blockSize);
        SCOPED_TRACE(what);
        TempDir dir;
        const std::string ours = makeFlac(dir, "ours.flac", c.rate, c.channels, c.bits, noise);
        // Encodes the WAV file left by makeFlac again, over the first result, this time with the
        // block size forced by -b.
        if (c.blockSize != 0) {
            ASSERT_EQ(runProcess({"/usr/bin/flac", "-s", "-f", "-b", std::to_string(c.blockSize),
                                  "-o", ours, ours + ".wav"})
                          .status,
                      0);
        }
        const std::string reference = dir.file("reference.flac").str();
        // metaflac edits its file in place, so it gets a copy. Both programs then start from
        // identical bytes.
        TempDir::write(reference.c_str(), readBytes(ours));
        const ProcessResult metaflac =
            runProcess({"/usr/bin/metaflac", "--add-replay-gain", reference});
        ASSERT_EQ(metaflac.status, 0) << metaflac.err;
        const AudioSnapshot audio(ours);
        const RunResult run = runEditor({"--add-replay-gain", ours});
        ASSERT_EQ(run.result, 1) << run.err;
        const CommentBlock mine = readComments(ours), theirs = readComments(reference);
        for (const char* name : {"REPLAYGAIN_TRACK_GAIN", "REPLAYGAIN_TRACK_PEAK",
                                 "REPLAYGAIN_ALBUM_GAIN", "REPLAYGAIN_ALBUM_PEAK"}) {
            // Without this check, a tag missing from both files could pass as equal.
            EXPECT_NE(commentValue(theirs, name), "") << name;
            // The texts must be identical here, which is stricter than the tolerances in
            // expectSameGain.
            EXPECT_EQ(commentValue(mine, name), commentValue(theirs, name)) << name;
        }
        audio.expectIntact();
    }
}

// The rates taken are those metaflac takes, the odd ones that halve down to a rate of the
// table (96001 Hz rounds down to 48000) among them.
TEST(FlacEditReplayGainTest, TakesTheRatesMetaflacTakes) {
    TempDir dir;
    // The list mixes rates on and next to limits, such as 7999 and 8000, with high ones that need
    // halving: 144000 goes through 72000 to 36000. No answers are written down; metaflac's exit
    // status supplies each one.
    for (const unsigned rate : {7999u, 8000u, 9000u, 28000u, 47999u, 50000u, 75600u, 96001u,
                                100000u, 144000u, 150000u, 224000u, 384000u, 400000u}) {
        SCOPED_TRACE(rate);
        const std::string wav = dir.file("rate.wav").str(), path = dir.file("rate.flac").str();
        // Each pass reuses the same two file names, so the WAV is overwritten here and the FLAC
        // file by -f below.
        ASSERT_EQ(runProcess({"/usr/bin/sox", "-n", "-r", std::to_string(rate), "-c", "1", "-b",
                              "16", wav, "synth", "0.05", "sine"})
                      .status,
                  0);
        // Rates outside the streamable subset need --lax.
        ASSERT_EQ(runProcess({"/usr/bin/flac", "-s", "-f", "--lax", "-o", path, wav}).status, 0);
        const bool metaflacTakes =
            runProcess({"/usr/bin/metaflac", "--add-replay-gain", path}).status == 0;
        // The function has to return exactly 1 or 0, not merely a value that counts as true.
        EXPECT_EQ(gain_rate_is_supported(rate), metaflacTakes ? 1 : 0);
    }
}

// Tags three files in one run and checks that they share one album gain while each keeps a track
// gain of its own.
TEST(FlacEditReplayGainTest, ThreeFilesMakeOneAlbum) {
    TempDir dir;
    // Clearly different volumes push the track gains apart, which the final check in this test
    // depends on.
    const Strings volumes[] = {{"vol", "0.1"}, {"vol", "0.3"}, {"vol", "0.6"}};
    Strings encoder{"/usr/bin/flac", "-s", "-f", "--replay-gain"};
    Strings editor{"--add-replay-gain"};
    for (int i = 0; i < 3; i++) {
        Strings synth{"synth", std::to_string(2 + i), "pinknoise"};
        synth.insert(synth.end(), volumes[i].begin(), volumes[i].end());
        const std::string ours =
            makeFlac(dir, "t" + std::to_string(i) + ".flac", 44100, 2, 16, synth);
        encoder.push_back(ours + ".wav");
        editor.push_back(ours);
    }
    // The encoder given the three files at once computes their album values too.
    ASSERT_EQ(runProcess(encoder).status, 0);
    const RunResult run = runEditor(editor);
    ASSERT_EQ(run.result, 1) << run.err;
    std::string album;
    for (int i = 0; i < 3; i++) {
        // Element 0 of editor is the option itself, so file i is at i + 1.
        const std::string ours = editor[i + 1];
        const CommentBlock mine = readComments(ours);
        expectSameGain(mine, readComments(ours.substr(0, ours.size() - 5) + ".flac"), ours.c_str());
        // The first file sets the album value that the later ones must repeat.
        if (i == 0)
            album = commentValue(mine, "REPLAYGAIN_ALBUM_GAIN");
        EXPECT_EQ(commentValue(mine, "REPLAYGAIN_ALBUM_GAIN"), album);
        EXPECT_NE(commentValue(mine, "REPLAYGAIN_TRACK_GAIN"), album) << "a track of its own";
    }
}

// Checks that an unsupported or mismatched file fails the run with one exact message and leaves
// the files' bytes alone.
TEST(FlacEditReplayGainTest, FilesThatCannotBeAnalysedTogetherAreRefusedUntouched) {
    TempDir dir;
    const Strings tone = {"synth", "0.5", "sine", "440"};
    const std::string base = makeFlac(dir, "base.flac", 44100, 2, 16, tone);
    struct Case {
        const char* name;
        unsigned rate, channels, bits;
        // Rows with alone set break a rule by themselves. The others are acceptable alone and fail
        // because they differ from the base file, which is given first and so fixes 44100 Hz, 16
        // bits and two channels.
        bool alone;  // given without the base file
        std::string message;
    };
    // For example, 50000 Hz halves to 25000, which the table lacks, while 48000 Hz is a supported
    // rate and is refused only next to the 44100 Hz base.
    const Case cases[] = {
        // Above 48 kHz only a rate that halves down to a rate of the filters' table.
        {"rate50.flac", 50000, 2, 16, true, ": ERROR: sample rate of 50000 Hz is not supported\n"},
        {"rate7.flac", 7000, 1, 16, true, ": ERROR: sample rate of 7000 Hz is not supported\n"},
        {"rate48.flac", 48000, 2, 16, false,
         ": ERROR: sample rate of 48000 Hz does not match previous files' 44100 Hz\n"},
        {"bits24.flac", 44100, 2, 24, false,
         ": ERROR: resolution of 24 bps does not match previous files' 16 bps\n"},
        {"mono.flac", 44100, 1, 16, false,
         ": ERROR: # channels (1) does not match previous files' (2)\n"},
        {"quad.flac", 44100, 4, 16, true,
         ": ERROR: # of channels (4) is not supported, must be 1 or 2\n"},
    };
    const std::string baseBytes = readBytes(base);
    for (const Case& c : cases) {
        const std::string path = makeFlac(dir, c.name, c.rate, c.channels, c.bits, tone);
        const std::string bytes = readBytes(path);
        const RunResult run = c.alone ? runEditor({"--add-replay-gain", path})
                                      : runEditor({"--add-replay-gain", base, path});
        EXPECT_EQ(run.result, 0) << c.name;
        EXPECT_EQ(run.err, path + c.message) << c.name;
        EXPECT_EQ(readBytes(path), bytes) << c.name;
        // The base file is valid and comes first, yet it must not be tagged either: nothing may be
        // written until all files have been accepted.
        EXPECT_EQ(readBytes(base), baseBytes) << c.name;
    }
    const std::string notFlac = dir.file("plain.txt").str();
    TempDir::write(notFlac.c_str(), "not a FLAC file");
    const RunResult run = runEditor({"--add-replay-gain", notFlac});
    EXPECT_EQ(run.result, 0);
    EXPECT_NE(run.err.find(notFlac + ": ERROR: reading metadata"), std::string::npos) << run.err;
}

TEST(FlacEditReplayGainTest, ReadOnlyFileGetsItsTagsAndKeepsItsPermissions) {
    TempDir dir;
    const std::string path =
        makeFlac(dir, "ro.flac", 44100, 1, 16, {"synth", "1", "sine", "1000", "vol", "0.5"});
    // Removes write permission for everyone, owner included. The tags must still arrive, and the
    // mode read back afterwards must again be 0444.
    chmod(path.c_str(), 0444);
    const RunResult run = runEditor({"--add-replay-gain", path});
    EXPECT_EQ(run.result, 1) << run.err;
    EXPECT_FALSE(commentValue(readComments(path), "REPLAYGAIN_TRACK_GAIN").empty());
    EXPECT_EQ(fileMode(path), 0444u);
}

// Calls the histogram evaluation on hand-made counters. Counter i stands for a loudness of i / 100
// dB, and the result is 64.82 dB minus the loudness found.
TEST(FlacEditReplayGainTest, HistogramTakesTheLoudestFivePercent) {
    std::vector<unsigned> counters(12000, 0);
    // With no windows counted there is no loudness to report, so the special value is returned
    // instead of a gain.
    EXPECT_EQ(gain_histogram_result(counters.data(), counters.size()), kGainNotEnoughSamples);
    // All 40 windows share one counter, so the loudest five percent lie there too: 64.82 - 64.82
    // gives a gain of 0.
    counters[6482] = 40;
    EXPECT_NEAR(gain_histogram_result(counters.data(), counters.size()), 0.0f, 1e-4);
    // 60 windows in counters 100..159: the loudest 5 % are the top three, so the third from
    // the top (157) decides. Computed in floating point, 1 - 0.95 makes that four windows.
    counters.assign(12000, 0);
    for (int i = 100; i < 160; i++) counters[i] = 1;
    // Counter 157 means 1.57 dB, so the expected gain is 63.25. Taking four windows instead of
    // three would land on 156 and give 63.26, well outside the tolerance.
    EXPECT_NEAR(gain_histogram_result(counters.data(), counters.size()), 64.82f - 1.57f, 1e-4);
}

// Feeds extreme sample values at the largest and smallest accepted depths and checks that the peak
// is scaled to the depth.
TEST(FlacEditReplayGainTest, FeedsEveryDepthWithoutOverflow) {
    // INT32_MIN is the critical value: its magnitude, 2^31, does not fit in a 32-bit signed
    // integer, so taking the absolute value in that type would overflow. Divided by the full scale
    // of 2^31 it gives a peak of exactly 1.
    const FLAC__int32 loud[4] = {INT32_MIN, INT32_MAX, 0, 1};
    const FLAC__int32* channels[2] = {loud, loud};
    ASSERT_EQ(gain_start(44100), 1);
    // The second argument is 1 for two channels and 0 for one, as the mono calls below show; then
    // come the bit depth and the number of samples per channel.
    EXPECT_EQ(gain_feed_samples(channels, 1, 32, 4), 1);
    float gain = 0, peak = 0;
    gain_take_title(&gain, &peak);
    EXPECT_FLOAT_EQ(peak, 1.0f);
    EXPECT_EQ(gain, kGainNotEnoughSamples) << "four samples fill no window";
    // These are the limits of a 4-bit sample. Full scale is 2^3 = 8, so -8 gives a peak of 1
    // again.
    const FLAC__int32 small[2] = {-8, 7};
    const FLAC__int32* mono[1] = {small};
    EXPECT_EQ(gain_feed_samples(mono, 0, 4, 2), 1);
    gain_take_title(&gain, &peak);
    EXPECT_FLOAT_EQ(peak, 1.0f);
    // Depths of 3 and 33 lie just outside the accepted range of 4 to 32 and are reported by a
    // return of 0.
    EXPECT_EQ(gain_feed_samples(mono, 0, 3, 2), 0);
    EXPECT_EQ(gain_feed_samples(mono, 0, 33, 2), 0);
    EXPECT_EQ(gain_start(50000), 0);
}
