/*
 * Runs the editor's larger operations, listing, removing, padding and seek points, on FLAC files
 * and measures them against the metaflac tool. One helper builds a file with seven block types:
 * metaflac adds most of them, then libFLAC appends the APPLICATION block. The comparing tests give
 * both programs the same arguments and expect the same listing, or the same bytes in separate
 * copies. The remaining tests check fixed results and that a refused operation leaves its file
 * unchanged.
 */
#include <FLAC/metadata.h>
#include <gtest/gtest.h>

#include <cstring>
#include <string>
#include <vector>

#include "tests/JVTag/flacedit/FlacEditTestSupport.h"

using namespace flacedit_test;

namespace {

// The reference tool, reading numbers ("0.5s") as the C locale writes them and writing UTF-8,
// whatever the user's locale.
std::vector<std::string> metaflac() {
    // Starting through env sets the locale for that one process. The result is a list so that a
    // test can append its own arguments.
    return {"/usr/bin/env", "LC_ALL=C.UTF-8", "/usr/bin/metaflac"};
}

using Strings = std::vector<std::string>;

// Adds an APPLICATION block (id "jkvt") after the file's last block.
void addApplicationBlock(const std::string& path, const std::string& data) {
    FLAC__Metadata_Chain* chain = FLAC__metadata_chain_new();
    ASSERT_TRUE(FLAC__metadata_chain_read(chain, path.c_str()));
    FLAC__Metadata_Iterator* it = FLAC__metadata_iterator_new();
    FLAC__metadata_iterator_init(it, chain);
    // The loop has no body: next returns false on the last block and leaves the iterator there,
    // which is where the insertion has to happen.
    while (FLAC__metadata_iterator_next(it)) {
    }
    FLAC__StreamMetadata* app = FLAC__metadata_object_new(FLAC__METADATA_TYPE_APPLICATION);
    std::memcpy(app->data.application.id, "jkvt", 4);
    // The final true makes libFLAC copy the data, so the block does not depend on the string, and
    // the cast does not lead to a write into it.
    FLAC__metadata_object_application_set_data(
        app, reinterpret_cast<FLAC__byte*>(const_cast<char*>(data.data())),
        static_cast<unsigned>(data.size()), true);
    // Once inserted, the block belongs to the chain and is freed with it, so there is no separate
    // delete for it.
    ASSERT_TRUE(FLAC__metadata_iterator_insert_block_after(it, app));
    FLAC__metadata_iterator_delete(it);
    // The first flag allows padding to be used for the change; the second says that the file's
    // times and owner need not be kept.
    ASSERT_TRUE(FLAC__metadata_chain_write(chain, true, false));
    FLAC__metadata_chain_delete(chain);
}

// A 44.1 kHz stereo file holding every block type: STREAMINFO, SEEKTABLE, VORBIS_COMMENT,
// CUESHEET, PICTURE, PADDING and APPLICATION.
std::string everyBlockType(const TempDir& dir, const char* name) {
    const std::string cue = dir.file("all.cue").str();
    // With INDEX 00 and INDEX 01 in the second track, a pregap, an ISRC and a flag, the listing
    // has each of these cue sheet fields to show.
    TempDir::write(cue.c_str(),
                   "CATALOG 1234567890123\nTRACK 01 AUDIO\nISRC USAB10000001\nINDEX 01 00:00:00\n"
                   "TRACK 02 AUDIO\nFLAGS PRE\nINDEX 00 00:01:00\nINDEX 01 00:01:10\n");
    const std::string picture = fixturePath("cover.png");
    const std::string flac = makeFlac(dir, name, 44100, 2, 16,
                                      {"synth", "3", "sine", "440", "sine", "660", "vol", "0.3"});
    // The UTF-8 locale matters for the artist tag: in another one metaflac could convert or refuse
    // the letter Ä.
    const ProcessResult added =
        runProcess({"/usr/bin/env", "LC_ALL=C.UTF-8", "/usr/bin/metaflac", "--import-cuesheet-from=" + cue,
                    "--import-picture-from=3|image/png|front cover||" + picture,
                    "--set-tag=ARTIST=Äbc", "--set-tag=TITLE=t", "--add-seekpoint=1s", flac});
    // EXPECT and not ASSERT, because the function returns a string. If metaflac fails, the caller
    // still gets a file, with fewer blocks.
    EXPECT_EQ(added.status, 0) << added.err;
    // Done last, so that the APPLICATION block ends up as the final block, which the listing test
    // relies on.
    addApplicationBlock(flac, "hello\nworld");
    return flac;
}

}  // namespace

TEST(FlacEditMajorTest, ListingOfEveryBlockTypeLineForLine) {
    TempDir dir;
    const std::string flac = everyBlockType(dir, "all.flac");
    const std::vector<FLAC__MetadataType> types = blockTypes(flac);
    // Makes sure that the helper did produce each type. Without this, two listings could agree
    // simply because neither had the block in question.
    for (auto type : {FLAC__METADATA_TYPE_STREAMINFO, FLAC__METADATA_TYPE_PADDING,
                      FLAC__METADATA_TYPE_APPLICATION, FLAC__METADATA_TYPE_SEEKTABLE,
                      FLAC__METADATA_TYPE_VORBIS_COMMENT, FLAC__METADATA_TYPE_CUESHEET,
                      FLAC__METADATA_TYPE_PICTURE}) {
        EXPECT_NE(std::find(types.begin(), types.end(), type), types.end()) << type;
    }
    // Covers the plain listing, the hex form of application data, and the choice of blocks by
    // type, by exclusion and by number.
    for (const Strings& options :
         {Strings{"--list"}, Strings{"--list", "--application-data-format=hexdump"},
          Strings{"--list", "--block-type=VORBIS_COMMENT,PICTURE"},
          Strings{"--list", "--except-block-type=PICTURE,SEEKTABLE", "--with-filename"},
          Strings{"--list", "--block-number=0,3,5"}}) {
        Strings args = options;
        args.push_back(flac);
        const RunResult run = runEditor(args);
        EXPECT_EQ(run.result, 1) << run.err;
        Strings oracle = metaflac();
        // The editor takes the same arguments as metaflac, file name included, so one list serves
        // both.
        oracle.insert(oracle.end(), args.begin(), args.end());
        const ProcessResult theirs = runProcess(oracle);
        ASSERT_EQ(theirs.status, 0);
        EXPECT_EQ(run.out, theirs.out) << options.back();
    }
    // Some lines checked by hand, as the listing format gives them.
    const RunResult run = runEditor({"--list", flac});
    // The numbers follow from how the file was built: 3 seconds at 44100 Hz are 132300 samples,
    // 6a6b7674 is "jkvt" in hex, and the application length of 15 is the 4-byte id plus 11 bytes
    // of "hello\nworld".
    for (const char* line :
         {"METADATA block #0\n  type: 0 (STREAMINFO)\n  is last: false\n  length: 34\n"
          "  minimum blocksize: 4096 samples\n",
          "  sample_rate: 44100 Hz\n  channels: 2\n  bits-per-sample: 16\n"
          "  total samples: 132300\n  MD5 signature: ",
          "  type: 2 (APPLICATION)\n  is last: true\n  length: 15\n  application ID: 6a6b7674\n"
          "  data contents:\nhello\nworld",
          "  vendor string: reference libFLAC", "  comments: 2\n    comment[0]: ARTIST=Äbc\n",
          "  media catalog number: 1234567890123\n  lead-in: 88200\n  is CD: true\n"
          "  number of tracks: 3\n    track[0]\n      offset: 0\n      number: 1\n"
          "      ISRC: USAB10000001\n      type: AUDIO\n      pre-emphasis: false\n"
          "      number of index points: 1\n",
          "    track[2]\n      offset: 132300\n      number: 170 (LEAD-OUT)\n",
          "  type: 3 (Cover (front))\n  MIME type: image/png\n  description: front cover\n",
          "  colors: 0 (unindexed)\n", "    point 0: sample_number=0, stream_offset=0, "}) {
        EXPECT_NE(run.out.find(line), std::string::npos) << line;
    }
    const RunResult some = runEditor({"--list", "--block-type=VORBIS_COMMENT,PICTURE", flac});
    // A filter has to drop the other blocks as well as keep the chosen ones, so the absence of
    // STREAMINFO is checked too.
    EXPECT_EQ(some.out.find("STREAMINFO"), std::string::npos);
    EXPECT_NE(some.out.find("  type: 4 (VORBIS_COMMENT)"), std::string::npos);
    EXPECT_NE(some.out.find("  type: 6 (PICTURE)"), std::string::npos);
}

TEST(FlacEditMajorTest, BlockEditsKeepTheAudioAndMatchTheReferenceTool) {
    // The removals come with and without --dont-use-padding, since the space of a removed block
    // either turns into padding or is taken out of the file. The last row combines a seek point
    // every half second, a placeholder and one at sample 1000.
    const Strings edits[] = {
        {"--remove", "--block-type=PICTURE"},
        {"--remove", "--block-type=APPLICATION:jkvt"},
        {"--remove", "--block-number=2,4", "--dont-use-padding"},
        {"--remove", "--except-block-type=STREAMINFO,VORBIS_COMMENT"},
        {"--remove", "--block-type=PADDING"},
        {"--remove-all"},
        {"--remove-all", "--dont-use-padding"},
        {"--merge-padding"},
        {"--sort-padding"},
        {"--add-padding=1000"},
        {"--add-seekpoint=0.5s", "--add-seekpoint=X", "--add-seekpoint=1000"},
    };
    TempDir dir;
    // Built once, because making it takes several programs; the loop works on copies of it.
    const std::string source = everyBlockType(dir, "source.flac");
    for (const Strings& edit : edits) {
        const std::string ours = dir.file("ours.flac").str();
        const std::string theirs = dir.file("theirs.flac").str();
        // Both copies are renewed for each edit, so an edit does not see the result of the one
        // before.
        TempDir::write(ours.c_str(), readBytes(source));
        TempDir::write(theirs.c_str(), readBytes(source));
        const AudioSnapshot audio(ours);
        Strings args = edit;
        args.push_back(ours);
        const RunResult run = runEditor(args);
        EXPECT_EQ(run.result, 1) << edit[0] << run.err;
        // Compared with metaflac below as well, but this check does not depend on the other tool
        // being right about the audio.
        audio.expectIntact();
        Strings oracle = metaflac();
        oracle.insert(oracle.end(), edit.begin(), edit.end());
        oracle.push_back(theirs);
        ASSERT_EQ(runProcess(oracle).status, 0);
        // Identical files mean the same order of blocks and sizes of padding, not just the same
        // content.
        EXPECT_TRUE(readBytes(ours) == readBytes(theirs)) << edit[0] << " " << edit.back();
    }
}

TEST(FlacEditMajorTest, RemoveAllLeavesStreaminfoAndOnePaddingOfTheSameSize) {
    TempDir dir;
    const std::string flac = everyBlockType(dir, "all.flac");
    const std::string before = readBytes(flac);
    ASSERT_EQ(runEditor({"--remove-all", flac}).result, 1);
    // The whole list is compared, so a second padding block or another order would fail as well.
    EXPECT_EQ(blockTypes(flac), (std::vector<FLAC__MetadataType>{FLAC__METADATA_TYPE_STREAMINFO,
                                                                 FLAC__METADATA_TYPE_PADDING}));
    // The space of the removed blocks and their headers becomes padding, so the audio stays at its
    // old position.
    EXPECT_EQ(readBytes(flac).size(), before.size()) << "written in place, nothing moved";
}

TEST(FlacEditMajorTest, RefusedOperationsLeaveTheFileAsItWas) {
    TempDir dir;
    const std::string flac = copyFixture(dir, "tagged.flac");
    const std::string notFlac = dir.file("plain.flac").str();
    TempDir::write(notFlac.c_str(), "this is no FLAC file at all");
    const std::string truncated = dir.file("truncated.flac").str();
    // The cut falls inside the first block: the marker takes 4 bytes, the block header 4 and
    // STREAMINFO 34, so 42 would be needed.
    TempDir::write(truncated.c_str(), readBytes(flac).substr(0, 30));
    const std::string ogg = copyFixture(dir, "oggflac.ogg");
    struct Case {
        Strings args;
        std::string path;
        std::string message;
    };
    // A message that starts with a colon follows the path of the file, while the one for --append
    // stands without a path. In the last case a tag and seek points are requested before an import
    // that cannot open its file, and nothing of the three is written.
    const Case cases[] = {
        {{"--append"}, flac, "ERROR: --append not implemented yet\n"},
        {{"--remove-all"},
         notFlac,
         ": ERROR: reading metadata, status = "
         "\"FLAC__METADATA_CHAIN_STATUS_NOT_A_FLAC_FILE\""},
        {{"--list"}, truncated, ": ERROR: reading metadata, status = "},
        {{"--add-padding=10"}, truncated, ": ERROR: reading metadata, status = "},
        {{"--remove-all"}, ogg, ": ERROR: writing FLAC file, status = "},
        {{"--set-tag=A=b", "--add-seekpoint=10x", "--import-cuesheet-from=" + dir.file("no").str()},
         flac,
         ": ERROR: can't open import file "},
    };
    for (const Case& c : cases) {
        const std::string bytes = readBytes(c.path);
        Strings args = c.args;
        args.push_back(c.path);
        const RunResult run = runEditor(args);
        EXPECT_EQ(run.result, 0) << c.args[0];
        EXPECT_NE(run.err.find(c.message), std::string::npos) << run.err;
        // Position 0 means the error output begins with the path, with no other text ahead of it.
        if (c.message[0] == ':') {
            EXPECT_EQ(run.err.find(c.path + c.message), 0u) << run.err;
        }
        EXPECT_TRUE(readBytes(c.path) == bytes) << c.args[0];
    }
    // An Ogg FLAC file is read for a listing, though it cannot be written.
    const RunResult listed = runEditor({"--list", ogg});
    EXPECT_EQ(listed.result, 1) << listed.err;
    EXPECT_NE(listed.out.find("  type: 0 (STREAMINFO)"), std::string::npos);
}

TEST(FlacEditMajorTest, SeekPointsArePlacedOnFrames) {
    TempDir dir;
    const std::string flac = copyFixture(dir, "tagged.flac");  // 8 kHz, 1 s
    const AudioSnapshot audio(flac);
    const RunResult run =
        runEditor({"--add-seekpoint=4000", "--add-seekpoint=X", "--add-seekpoint=0.25s", flac});
    ASSERT_EQ(run.result, 1) << run.err;
    audio.expectIntact();
    const RunResult listed = runEditor({"--list", "--block-type=SEEKTABLE", flac});
    // The line goes on to frame_samples, so the point was resolved to a real frame, at offset 0 in
    // the audio.
    EXPECT_NE(listed.out.find("    point 0: sample_number=0, stream_offset=0, frame_samples="),
              std::string::npos)
        << listed.out;
    EXPECT_NE(listed.out.find(": PLACEHOLDER\n"), std::string::npos) << listed.out;
    // A seek point request for a file that does not exist fails as well.
    const RunResult none = runEditor({"--add-seekpoint=10x", dir.file("none.flac").str()});
    EXPECT_EQ(none.result, 0);
}
