/*
 * Checks cue sheet text on its way into a FLAC CUESHEET block and back out. The first tests feed
 * text straight to the parser through an in-memory stream and look at the block, or at the error
 * and its line, and one prints the block again. The later ones run the whole editor on generated
 * FLAC files, import and export cue sheets, and compare the results with fixed text or with what
 * the metaflac tool makes of the same input. An import needs a file without a CUESHEET block, so
 * the round trip removes the block before it imports a second time.
 */
#include <FLAC/metadata.h>
#include <gtest/gtest.h>
#include <stdio.h>

#include <string>
#include <vector>

#include "JVTag/flacedit/FlacCueSheetText.h"
#include "tests/JVTag/flacedit/FlacEditTestSupport.h"

using namespace flacedit_test;

namespace {

// Ten seconds at 44100 samples per second, which is also 750 CD frames of 588 samples. It is the
// default stream length, so a lead-out given in a test has to match it.
constexpr FLAC__uint64 kTenSeconds = 441000;

// The outcome of one parse: either a block or an error text with its line. It owns the block and
// frees it even when an ASSERT leaves the test early. Pass it by reference, as parse does, because
// a copy would free the same block again.
struct ParsedCue {
    FLAC__StreamMetadata* block = nullptr;
    std::string error;
    unsigned line = 0;
    ~ParsedCue() {
        if (block)
            FLAC__metadata_object_delete(block);
    }
};

// Fills an out parameter instead of returning the result, because ASSERT_NE needs a void function.
// total is the length of the stream in samples, from which the lead-out is placed or checked.
void parse(const std::string& text, bool cdda, ParsedCue& out, FLAC__uint64 total = kTenSeconds) {
    // The cast is harmless because the stream is opened for reading, and the text outlives it.
    FILE* in = fmemopen(const_cast<char*>(text.data()), text.size(), "r");
    ASSERT_NE(in, nullptr);
    const char* error = nullptr;
    out.block = parse_cue_sheet_text(in, cdda, total, &error, &out.line);
    fclose(in);
    // The error is looked at only when there is no block. The fallback text keeps a refusal
    // without a message from passing as an empty error.
    if (!out.block)
        out.error = error ? error : "(no text)";
}

std::string written(const FLAC__StreamMetadata* block) {
    char* text = nullptr;
    size_t length = 0;
    FILE* out = open_memstream(&text, &length);
    // The last argument goes into the FILE line as it stands, so it brings its own quotes and the
    // file type.
    write_cue_sheet_text(out, block, "\"x.flac\" FLAC");
    // The buffer and its length are final only once the stream is closed, so the string is built
    // after this. The buffer then belongs to the caller and is released with free.
    fclose(out);
    std::string result(text, length);
    free(text);
    return result;
}

const std::string kTrack1 = "TRACK 01 AUDIO\nINDEX 01 00:00:00\n";

}  // namespace

TEST(FlacEditCueSheetTest, EveryRuleHasItsMessageAndLine) {
    // The first field chooses the CD rules, which are stricter: the same command can be refused
    // with them and accepted without them.
    struct Case {
        bool cdda;
        std::string text;
        // The line on which the parser gives up. Faults that show only at the end of the text,
        // such as a last track without INDEX 01, are reported on the last line.
        unsigned line;
        const char* message;
    };
    // Over 5000 characters in a single line. It is a REM, so its content would otherwise be
    // ignored and the length alone is at fault.
    const std::string longLine = "REM " + std::string(5000, 'x') + "\n";
    // Several rows sit just past a limit: second 60 and frame 75 where 59 and 74 are the highest,
    // track 100 on a CD, track 256, a 129-digit catalog number, and a lead-out at 440999 in a
    // stream of 441000 samples. A lead-in of 1000 is refused on a CD because it is 588 + 412, not
    // a whole number of frames.
    const Case cases[] = {
        {true, "CATALOG 1234567890123\nCATALOG 1234567890123\n", 2,
         "found multiple CATALOG commands"},
        {true, "CATALOG\n", 1, "CATALOG is missing catalog number"},
        {false, "CATALOG " + std::string(129, '1') + "\n", 1, "CATALOG number is too long"},
        {true, "CATALOG 12345\n", 1, "CD-DA CATALOG number must be 13 decimal digits"},
        {true, "CATALOG 123456789012X\n", 1, "CD-DA CATALOG number must be 13 decimal digits"},
        {false, "TRACK 1 AUDIO\nTRACK 2 AUDIO\n", 2,
         "previous TRACK must specify at least one INDEX"},
        {true, "TRACK 01 AUDIO\nINDEX 00 00:00:00\nTRACK 02 AUDIO\n", 3,
         "previous TRACK must specify at least one INDEX 01"},
        {true, "TRACK 01 AUDIO\nINDEX 00 00:00:00\n", 2,
         "previous TRACK must specify at least one INDEX 01"},
        {false, "TRACK\n", 1, "TRACK is missing track number"},
        {false, "TRACK 1x AUDIO\n", 1, "TRACK has invalid track number"},
        {false, "TRACK 256 AUDIO\n", 1, "TRACK has invalid track number"},
        {false, "TRACK 0 AUDIO\n", 1, "TRACK number must be greater than 0"},
        {true, "TRACK 100 AUDIO\n", 1, "CD-DA TRACK number must be between 1 and 99, inclusive"},
        {true, kTrack1 + "TRACK 03 AUDIO\n", 3, "CD-DA TRACK numbers must be sequential"},
        {false, "TRACK 1\n", 1, "TRACK is missing a track type after the track number"},
        {false, "FLAGS PRE\n", 1, "FLAGS command must come after TRACK but before INDEX"},
        {false, kTrack1 + "FLAGS PRE\n", 3, "FLAGS command must come after TRACK but before INDEX"},
        {false, "TRACK 1 AUDIO\nFLAGS PRE\nFLAGS DCP\n", 3, "found multiple FLAGS commands"},
        {false, "ISRC USAB10000001\n", 1, "ISRC command must come after TRACK but before INDEX"},
        {false, "TRACK 1 AUDIO\nISRC USAB10000001\nISRC USAB10000001\n", 3,
         "found multiple ISRC commands"},
        {false, "TRACK 1 AUDIO\nISRC\n", 2, "ISRC is missing ISRC number"},
        {false, "TRACK 1 AUDIO\nISRC usab10000001\n", 2, "invalid ISRC number"},
        {false, "TRACK 1 AUDIO\nISRC USAB1000000X\n", 2, "invalid ISRC number"},
        {false, "TRACK 1 AUDIO\nISRC USAB100000012\n", 2, "invalid ISRC number"},
        {false, "INDEX 01 0\n", 1, "found INDEX before any TRACK"},
        {false, "TRACK 1 AUDIO\nINDEX\n", 2, "INDEX is missing index number"},
        {false, "TRACK 1 AUDIO\nINDEX one 0\n", 2, "INDEX has invalid index number"},
        {false, "TRACK 1 AUDIO\nINDEX 2 0\n", 2, "first INDEX number of a TRACK must be 0 or 1"},
        {false, "TRACK 1 AUDIO\nINDEX 1 0\nINDEX 3 10\n", 3, "INDEX numbers must be sequential"},
        {true, "TRACK 01 AUDIO\nINDEX 01 00:00:00\nINDEX 100 00:01:00\n", 3,
         "INDEX numbers must be sequential"},
        {false, "TRACK 1 AUDIO\nINDEX 1\n", 2, "INDEX is missing an offset after the index number"},
        {true, "TRACK 01 AUDIO\nINDEX 01 0\n", 2,
         "illegal INDEX offset (not of the form MM:SS:FF)"},
        {true, "TRACK 01 AUDIO\nINDEX 01 00:60:00\n", 2,
         "illegal INDEX offset (not of the form MM:SS:FF)"},
        {true, "TRACK 01 AUDIO\nINDEX 01 00:00:75\n", 2,
         "illegal INDEX offset (not of the form MM:SS:FF)"},
        {false, "TRACK 1 AUDIO\nINDEX 1 12a\n", 2, "illegal INDEX offset"},
        {true, "TRACK 01 AUDIO\nINDEX 01 00:00:01\n", 2,
         "first INDEX of first TRACK must have an offset of 00:00:00"},
        {true, kTrack1 + "INDEX 02 00:00:00\n", 3, "CD-DA INDEX offsets must increase in time"},
        {true,
         "TRACK 01 AUDIO\nINDEX 01 00:00:00\nINDEX 02 00:05:00\nTRACK 02 AUDIO\nINDEX 01 "
         "00:04:00\n",
         5, "CD-DA INDEX offsets must increase in time"},
        {false, "REM FLAC__lead-in\n", 1, "FLAC__lead-in is missing offset"},
        {false, "REM FLAC__lead-in 1.5\n", 1, "illegal FLAC__lead-in offset"},
        {true, "REM FLAC__lead-in 1000\n", 1,
         "illegal CD-DA FLAC__lead-in offset, must be even multiple of 588 samples"},
        {false, "REM FLAC__lead-out 2 441000\nREM FLAC__lead-out 2 441000\n", 2,
         "multiple FLAC__lead-out commands"},
        {false, "REM FLAC__lead-out\n", 1, "FLAC__lead-out is missing track number"},
        {false, "REM FLAC__lead-out x 441000\n", 1, "illegal FLAC__lead-out track number"},
        {false, "REM FLAC__lead-out 2\n", 1, "FLAC__lead-out is missing offset"},
        {false, "REM FLAC__lead-out 2 44x\n", 1, "illegal FLAC__lead-out offset"},
        {false, "REM FLAC__lead-out 2 440999\n", 1,
         "FLAC__lead-out offset does not match end-of-stream offset"},
        {false, "FILE \"x.wav\" WAVE\nREM anything\n", 2,
         "there must be at least one TRACK command"},
        {false, longLine, 1, "line too long"},
    };
    for (const Case& c : cases) {
        // A new result for each row, so no block or error is carried over from the row before.
        ParsedCue p;
        parse(c.text, c.cdda, p);
        // EXPECT lets the remaining rows run after a failure, and the cue text printed with it
        // tells which row it was.
        EXPECT_EQ(p.block, nullptr) << c.text;
        EXPECT_EQ(p.error, c.message) << c.text;
        EXPECT_EQ(p.line, c.line) << c.text;
    }
}

TEST(FlacEditCueSheetTest, CdOffsetsAreFramesOf588Samples) {
    ParsedCue p;
    // The input also covers what the parser tolerates: commands in lower case, a quoted catalog
    // number, and an ISRC with dashes, which are dropped. The stream is 300 seconds long so that
    // the offsets around three minutes fit in.
    parse(
        "catalog \"1234567890123\"\nFILE \"a.wav\" WAVE\ntrack 01 audio\n"
        "isrc US-AB1-00-00001\nindex 01 00:00:00\nTRACK 02 MODE1/2352\nFLAGS DCP PRE\n"
        "INDEX 00 02:59:74\nINDEX 01 03:00:00\n",
        true, p, 441000ull * 30);
    ASSERT_NE(p.block, nullptr) << p.error;
    const auto& cs = p.block->data.cue_sheet;
    EXPECT_STREQ(cs.media_catalog_number, "1234567890123");
    // The text gives no lead-in, so a CD gets two seconds: 2 * 44100 = 88200 samples.
    EXPECT_EQ(cs.lead_in, 88200u);
    EXPECT_TRUE(cs.is_cd);
    // Two tracks from the text and the lead-out, which is stored as a track of its own at the end.
    ASSERT_EQ(cs.num_tracks, 3u);
    EXPECT_STREQ(cs.tracks[0].isrc, "USAB10000001");
    EXPECT_EQ(cs.tracks[0].type, 0u);
    // A track starts at its first index, here INDEX 00. 02:59:74 is (179 * 75) + 74 = 13499
    // frames, or 7937412 samples.
    EXPECT_EQ(cs.tracks[1].offset, ((2 * 60 + 59) * 75 + 74) * 588ull);
    // Type 0 is audio and 1 is anything else, so MODE1/2352 gives 1.
    EXPECT_EQ(cs.tracks[1].type, 1u);
    EXPECT_EQ(cs.tracks[1].pre_emphasis, 1u);
    ASSERT_EQ(cs.tracks[1].num_indices, 2u);
    // Index offsets are stored relative to the start of their track. INDEX 01 lies one frame
    // later, so 588 is stored, and the sum is 7938000 samples, exactly three minutes.
    EXPECT_EQ(cs.tracks[1].offset + cs.tracks[1].indices[1].offset, 7938000u);
    // On a CD the lead-out has the fixed number 170. It sits at the end of the stream and has no
    // index points.
    EXPECT_EQ(cs.tracks[2].number, 170u);
    EXPECT_EQ(cs.tracks[2].offset, 441000ull * 30);
    EXPECT_EQ(cs.tracks[2].num_indices, 0u);
}

TEST(FlacEditCueSheetTest, OutsideCdOffsetsMayBeSampleNumbers) {
    ParsedCue p;
    // A plain number counts samples, and MM:SS:FF is still accepted beside it. Track numbers may
    // also start at 5 and jump to 9, which the CD rules refuse.
    parse(
        "TRACK 5 AUDIO\nINDEX 0 100\nINDEX 1 00:00:01\nTRACK 9 AUDIO\nINDEX 1 300000\n"
        "REM FLAC__lead-in 7\n",
        false, p);
    ASSERT_NE(p.block, nullptr) << p.error;
    const auto& cs = p.block->data.cue_sheet;
    EXPECT_FALSE(cs.is_cd);
    EXPECT_EQ(cs.lead_in, 7u);
    ASSERT_EQ(cs.num_tracks, 3u);
    EXPECT_EQ(cs.tracks[0].offset, 100u);
    // 00:00:01 is one frame, sample 588, and the track starts at 100, so 488 is stored.
    EXPECT_EQ(cs.tracks[0].indices[1].offset, 588u - 100u);
    EXPECT_EQ(cs.tracks[2].number, 2u) << "the lead-out takes the number of tracks";
    // The writer adds the track start back on and prints sample numbers, so the index read as
    // 00:00:01 comes out as 588. The lead-out was not in the input; it is placed at the stream
    // length of 441000.
    EXPECT_EQ(written(p.block),
              "FILE \"x.flac\" FLAC\n  TRACK 05 AUDIO\n    INDEX 00 100\n    INDEX 01 588\n"
              "  TRACK 09 AUDIO\n    INDEX 01 300000\nREM FLAC__lead-in 7\n"
              "REM FLAC__lead-out 2 441000\n");
}

TEST(FlacEditCueSheetTest, IndexBeforeItsTrackStartIsRefused) {
    ParsedCue p;
    // INDEX 1 at 100 would have to be stored as 100 - 500 relative to the track start, and the
    // field is unsigned.
    parse("TRACK 1 AUDIO\nINDEX 0 500\nINDEX 1 100\n", false, p);
    EXPECT_EQ(p.block, nullptr);
    EXPECT_EQ(p.error, "illegal INDEX offset");
    EXPECT_EQ(p.line, 3u);
}

TEST(FlacEditCueSheetTest, ImportedAndExportedComesBackTheSame) {
    TempDir dir;
    const std::string flac =
        makeFlac(dir, "cd.flac", 44100, 2, 16, {"synth", "10", "sine", "440", "vol", "0.3"});
    // Taken before the first edit, as the later check compares the audio against this state.
    const AudioSnapshot audio(flac);
    const std::string cue = dir.file("in.cue").str();
    TempDir::write(cue.c_str(),
                   "CATALOG 1234567890123\nFILE \"cd.wav\" WAVE\n  TRACK 01 AUDIO\n"
                   "    ISRC USAB10000001\n    INDEX 01 00:00:00\n  TRACK 02 AUDIO\n"
                   "    FLAGS PRE\n    INDEX 00 00:04:00\n    INDEX 01 00:05:00\n");
    RunResult run = runEditor({"--import-cuesheet-from=" + cue, flac});
    ASSERT_EQ(run.result, 1) << run.err;
    EXPECT_EQ(run.err, "");
    audio.expectIntact();
    const std::string out1 = dir.file("out1.cue").str();
    run = runEditor({"--export-cuesheet-to=" + out1, flac});
    ASSERT_EQ(run.result, 1) << run.err;
    // The FILE line names the FLAC file, not the cd.wav of the imported text, and commands come
    // out in a fixed order and indentation. The two REM lines carry the lead-in and the lead-out,
    // which the import had filled in by itself.
    const std::string expected = "CATALOG 1234567890123\nFILE \"" + flac +
                                 "\" FLAC\n  TRACK 01 AUDIO\n    ISRC USAB10000001\n"
                                 "    INDEX 01 00:00:00\n  TRACK 02 AUDIO\n    FLAGS PRE\n"
                                 "    INDEX 00 00:04:00\n    INDEX 01 00:05:00\n"
                                 "REM FLAC__lead-in 88200\nREM FLAC__lead-out 170 441000\n";
    EXPECT_EQ(readBytes(out1), expected);
    // The exported text imports again into the same cue sheet.
    const std::string copy = dir.file("copy.flac").str();
    TempDir::write(copy.c_str(), readBytes(flac));
    // The copy already has the cue sheet, and an import into such a file is refused, so the block
    // is taken out first.
    ASSERT_EQ(runEditor({"--remove", "--block-type=CUESHEET", copy}).result, 1);
    // This import also reads the REM lines back. The lead-out in them is accepted because the copy
    // has the same 441000 samples.
    run = runEditor({"--import-cuesheet-from=" + out1, copy});
    ASSERT_EQ(run.result, 1) << run.err;
    const std::string out2 = dir.file("out2.cue").str();
    ASSERT_EQ(runEditor({"--export-cuesheet-to=" + out2, copy}).result, 1);
    std::string again = expected;
    // The file name in the FILE line is the one expected difference between the two exports.
    again.replace(again.find(flac), flac.size(), copy);
    EXPECT_EQ(readBytes(out2), again);
    // The metaflac tool reads the same cue sheet out of our file.
    const ProcessResult oracle = runProcess({"/usr/bin/metaflac", "--export-cuesheet-to=-", flac});
    EXPECT_EQ(oracle.out, expected);
}

TEST(FlacEditCueSheetTest, CueIndexesBecomeSeekPointsLikeTheReferenceTool) {
    TempDir dir;
    const std::string ours =
        makeFlac(dir, "ours.flac", 44100, 2, 16, {"synth", "10", "sine", "440", "vol", "0.3"});
    const std::string theirs = dir.file("theirs.flac").str();
    // Copied before either tool has touched the file, so both start from the same bytes.
    TempDir::write(theirs.c_str(), readBytes(ours));
    const std::string cue = dir.file("in.cue").str();
    // 00:03:10 is 235 frames, or sample 138180. That is off the five-second grid of 0 and 220500,
    // so the seek point for this index cannot be mistaken for one of the spaced points.
    TempDir::write(cue.c_str(), kTrack1 + "TRACK 02 AUDIO\nINDEX 01 00:03:10\n");
    const RunResult run = runEditor({"--import-cuesheet-from=" + cue, "--add-seekpoint=5s", ours});
    ASSERT_EQ(run.result, 1) << run.err;
    ASSERT_EQ(runProcess({"/usr/bin/metaflac", "--import-cuesheet-from=" + cue,
                          "--add-seekpoint=5s", theirs})
                  .status,
              0);
    // Compares whole files, audio and metadata. EXPECT_TRUE keeps a failure from printing the
    // binary content.
    EXPECT_TRUE(readBytes(ours) == readBytes(theirs));
}

TEST(FlacEditCueSheetTest, RefusalsLeaveTheFileAsItWas) {
    TempDir dir;
    // Two seconds are 88200 samples, the very offset the lead-out in beyond.cue gives. The parser
    // therefore accepts it, and the refusal comes from the later check of the block.
    const std::string flac =
        makeFlac(dir, "cd.flac", 44100, 2, 16, {"synth", "2", "sine", "440", "vol", "0.3"});
    const std::string good = dir.file("good.cue").str();
    TempDir::write(good.c_str(), kTrack1);
    const std::string bad = dir.file("bad.cue").str();
    TempDir::write(bad.c_str(), "TRACK 01 AUDIO\nINDEX 01 00:00:00\nTRACK 3 AUDIO\n");
    const std::string beyond = dir.file("beyond.cue").str();
    // Parses, but libFLAC refuses a track numbered 0 (here the lead-out).
    TempDir::write(beyond.c_str(), kTrack1 + "REM FLAC__lead-out 0 88200\n");
    const std::string missing = dir.file("missing.cue").str();
    const std::string bytes = readBytes(flac);
    // The message is looked for directly after the path of the FLAC file. The last case gives only
    // its beginning.
    struct Case {
        std::vector<std::string> args;
        std::string message;
    };
    // The last case puts a valid tag edit before the failing import. The unchanged bytes show that
    // edits made earlier in the same run are not written when a later one fails.
    const Case cases[] = {
        {{"--import-cuesheet-from=" + bad},
         ": ERROR: while parsing cuesheet \"" + bad +
             "\" on line 3: CD-DA TRACK numbers must be sequential\n"},
        {{"--import-cuesheet-from=" + missing},
         ": ERROR: can't open import file " + missing + ": No such file or directory\n"},
        {{"--import-cuesheet-from=" + beyond},
         ": ERROR parsing cuesheet \"" + beyond + "\": cue sheet may not have a track number 0\n"},
        {{"--export-cuesheet-to=" + dir.file("x.cue").str()},
         ": ERROR: FLAC file has no CUESHEET block\n"},
        {{"--set-tag=A=b", "--import-cuesheet-from=" + bad}, ": ERROR: while parsing"},
    };
    for (const Case& c : cases) {
        std::vector<std::string> args = c.args;
        args.push_back(flac);
        const RunResult run = runEditor(args);
        EXPECT_EQ(run.result, 0) << c.args[0];
        EXPECT_NE(run.err.find(flac + c.message), std::string::npos) << run.err;
        EXPECT_TRUE(readBytes(flac) == bytes) << c.args[0];
    }
    // The first import has to succeed, so that the second one is refused because of the block
    // already there and not because of its text.
    ASSERT_EQ(runEditor({"--import-cuesheet-from=" + good, flac}).result, 1);
    const std::string withCue = readBytes(flac);
    const RunResult again = runEditor({"--import-cuesheet-from=" + good, flac});
    EXPECT_EQ(again.result, 0);
    EXPECT_EQ(again.err, flac + ": ERROR: FLAC file already has CUESHEET block\n");
    EXPECT_TRUE(readBytes(flac) == withCue);
}
