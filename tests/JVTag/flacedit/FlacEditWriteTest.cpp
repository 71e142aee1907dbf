/*
 * Runs the FLAC metadata editor on throwaway copies of fixture files and checks what it leaves on
 * disk. A typical test copies a fixture, records its bytes, comments or decoded audio, calls the
 * editor through runEditor, and then reads the file back with libFLAC to compare. Whatever serves
 * as the "before" side has to be recorded ahead of the run, because the editor changes the copy
 * itself. An editor result of 1 means success and 0 failure, the reverse of a process exit code.
 * Refused edits are checked byte for byte, so a partial write would show as well.
 */
#include <FLAC/format.h>
#include <FLAC/metadata.h>
#include <gtest/gtest.h>
#include <sys/stat.h>

#include <filesystem>
#include <string>
#include <thread>
#include <vector>

#include "tests/JVTag/flacedit/FlacEditTestSupport.h"
#include "tests/support/FifoGuard.h"

using namespace flacedit_test;

namespace {

using Strings = std::vector<std::string>;

// Compared as a whole vector, so the order, the case of the names and the exact spacing must match
// the fixture.
const Strings kTaggedComments = {"TITLE=Flac Title",      "ARTIST=Flac Artist",
                                 "ALBUM=Flac Album",      "GENRE=Test Genre",
                                 "TRACKNUMBER=3",         "DATE=2007",
                                 "COMMENTS=flac comment", "REPLAYGAIN_TRACK_GAIN=-3.25 dB"};

// A comment this long can't be absorbed by the padding, so libFLAC has to write a whole new file
// and rename it over the old one. Tests use it to reach that path, and a short value to stay with
// the in-place write.
std::string bigValue() {
    return std::string(20000, 'x');
}  // beyond the fixtures' padding

}  // namespace

// Guards the assumptions of the other tests, so that a changed fixture fails here under a clear
// name. The untagged fixture has a comment block that is merely empty; a file with no block at all
// is made separately with dropCommentBlock.
TEST(FlacEditWriteTest, FixturesAreWhatTheTestsExpect) {
    TempDir dir;
    const CommentBlock tagged = readComments(copyFixture(dir, "tagged.flac"));
    EXPECT_EQ(tagged.comments, kTaggedComments);
    const CommentBlock untagged = readComments(copyFixture(dir, "untagged.flac"));
    EXPECT_TRUE(untagged.present);
    EXPECT_TRUE(untagged.comments.empty());
}

TEST(FlacEditWriteTest, WritersVectorReplacesTheCommentsInVectorOrder) {
    // Each fixture gets its own folder, and the fixture name is streamed into the checks because a
    // failure inside the loop would not otherwise tell which file it was.
    for (const char* fixture : {"tagged.flac", "untagged.flac", "stereo.flac", "art.flac"}) {
        TempDir dir;
        const std::string path = copyFixture(dir, fixture);
        const CommentBlock before = readComments(path);
        // Holds the block types in file order, so the later comparison catches a block that was
        // added, lost or moved, not just a changed count.
        const auto typesBefore = blockTypes(path);
        // The constructor decodes the file at once, so this must stand before the edit; built
        // later, it would compare the edited audio with itself.
        AudioSnapshot audio(path);
        // Covers the awkward items: an empty name, a lower-case name, a value with further equals
        // signs, an empty value and a repeated name. COMMENTS=a=b=c splits at its first equals
        // sign, giving the value a=b=c. The same vector is the expected result, so nothing may be
        // sorted, merged or changed in case.
        const Strings items = {"=empty name",       "ALBUM=New Album", "artist=Lower Case Name",
                               "COMMENTS=a=b=c",    "DATE=",           "TITLE=New Title",
                               "TITLE=Second Title"};

        const RunResult run = runEditor(writerVector(path, items));
        EXPECT_EQ(run.result, 1) << fixture;
        EXPECT_EQ(run.err, "") << fixture;
        EXPECT_EQ(run.out, "") << fixture;
        const CommentBlock after = readComments(path);
        EXPECT_EQ(after.comments, items) << fixture;
        // The vendor string sits in the same block as the comments but is not one of them, so
        // removing all tags must leave it alone.
        EXPECT_EQ(after.vendor, before.vendor) << fixture;
        EXPECT_EQ(blockTypes(path), typesBefore) << fixture;
        audio.expectIntact();
    }
}

TEST(FlacEditWriteTest, DeletingTheWholeTagKeepsTheVendorAndTheAudio) {
    TempDir dir;
    const std::string path = copyFixture(dir, "tagged.flac");
    const std::string vendor = readComments(path).vendor;
    AudioSnapshot audio(path);
    const RunResult run = runEditor({"--remove-all-tags", path});
    EXPECT_EQ(run.result, 1);
    const CommentBlock after = readComments(path);
    // The block itself stays, only emptied; dropping it would lose the vendor string too.
    EXPECT_TRUE(after.present);
    EXPECT_TRUE(after.comments.empty());
    EXPECT_EQ(after.vendor, vendor);
    audio.expectIntact();

    // Again on the now empty block: nothing changes, so nothing is written.
    const std::string bytes = readBytes(path);
    // Having nothing to remove still counts as success.
    EXPECT_EQ(runEditor({"--remove-all-tags", path}).result, 1);
    EXPECT_EQ(readBytes(path), bytes);
}

TEST(FlacEditWriteTest, FileWithoutCommentBlockGetsOneAfterTheLastBlock) {
    TempDir dir;
    const std::string path = copyFixture(dir, "art.flac");
    dropCommentBlock(path);
    // An ASSERT inside dropCommentBlock returns only from that helper, not from this test, so the
    // precondition is checked again here.
    ASSERT_FALSE(readComments(path).present);
    AudioSnapshot audio(path);

    // Without set-tag items nothing is to be done and the file is not written.
    const std::string bytes = readBytes(path);
    // With no items the vector is just --remove-all-tags and the path, and removing alone must not
    // create a block.
    RunResult run = runEditor(writerVector(path, {}));
    EXPECT_EQ(run.result, 1);
    EXPECT_EQ(run.err, "");
    EXPECT_EQ(readBytes(path), bytes);

    run = runEditor(writerVector(path, {"TITLE=Made", "ARTIST=Here"}));
    EXPECT_EQ(run.result, 1);
    EXPECT_EQ(run.err, "");
    const CommentBlock after = readComments(path);
    ASSERT_TRUE(after.present);
    EXPECT_EQ(after.comments, (Strings{"TITLE=Made", "ARTIST=Here"}));
    // A newly created block has no earlier vendor string to keep, so it carries that of the
    // libFLAC in use.
    EXPECT_EQ(after.vendor, FLAC__VENDOR_STRING);
    // After the PICTURE block, with the padding sorted to the end behind it.
    const auto types = blockTypes(path);
    // Has to be fatal: with fewer than three blocks, size() - 3 would wrap around as an unsigned
    // number and index far outside the vector.
    ASSERT_GE(types.size(), 3u);
    EXPECT_EQ(types[types.size() - 1], FLAC__METADATA_TYPE_PADDING);
    EXPECT_EQ(types[types.size() - 2], FLAC__METADATA_TYPE_VORBIS_COMMENT);
    EXPECT_EQ(types[types.size() - 3], FLAC__METADATA_TYPE_PICTURE);
    audio.expectIntact();
}

TEST(FlacEditWriteTest, ValuesAreStoredAsUtf8) {
    TempDir dir;
    const std::string path = copyFixture(dir, "untagged.flac");
    // A Latin-1 byte is taken as its character; valid UTF-8 stays as it is.
    RunResult run = runEditor(
        writerVector(path, {"TITLE=Caf\xE9", "ARTIST=\xC3\x84rger", "ALBUM=\xE6\x97\xA5"}));
    EXPECT_EQ(run.result, 1) << run.err;
    // The byte E9 is U+00E9 in Latin-1, which UTF-8 writes as C3 A9. The other two values are
    // valid UTF-8 already and must not be converted a second time.
    EXPECT_EQ(readComments(path).comments,
              (Strings{"TITLE=Caf\xC3\xA9", "ARTIST=\xC3\x84rger", "ALBUM=\xE6\x97\xA5"}));

    // Raw: valid UTF-8 is stored byte for byte, anything else refused with the file untouched.
    run = runEditor({"--no-utf8-convert", "--set-tag=GENRE=\xC3\xA9t\xC3\xA9", path});
    EXPECT_EQ(run.result, 1);
    // There is no --remove-all-tags in this run, so the new comment is appended behind the three
    // from the run before.
    EXPECT_EQ(readComments(path).comments.back(), "GENRE=\xC3\xA9t\xC3\xA9");
    const std::string bytes = readBytes(path);
    // The removal stands ahead of the bad value, so the unchanged bytes below also prove that it
    // was not written on its own.
    run = runEditor({"--no-utf8-convert", "--remove-all-tags", "--set-tag=GENRE=\xE9t\xE9", path});
    EXPECT_EQ(run.result, 0);
    EXPECT_EQ(run.err, path + ": ERROR: tag value for 'GENRE' is not valid UTF-8\n");
    EXPECT_EQ(readBytes(path), bytes);
}

TEST(FlacEditWriteTest, BadNameInTheWritersVectorLeavesTheFileUntouched) {
    // The Vorbis comment format allows names only the characters 0x20 to 0x7D without the equals
    // sign. The cases are a non-ASCII letter, the tilde (0x7E, one past the range), a control
    // character and a stray high byte. A hex escape swallows all hex digits after it, so a new
    // case must not put a letter from A to F or a digit right behind one.
    for (const char* name : {"T\xC3\x8ETLE", "TITLE~", "TI\x07TLE", "\x80TITLE"}) {
        TempDir dir;
        const std::string path = copyFixture(dir, "tagged.flac");
        const std::string bytes = readBytes(path);
        // A good item comes before the bad one, so the byte comparison would catch an editor that
        // stored items as it went.
        const RunResult run =
            runEditor(writerVector(path, {"ARTIST=fine", std::string(name) + "=value"}));
        EXPECT_EQ(run.result, 0) << name;
        EXPECT_NE(run.err.find("malformed vorbis comment field"), std::string::npos) << name;
        EXPECT_EQ(readBytes(path), bytes) << name;
    }
}

TEST(FlacEditWriteTest, NotFlacAndMissingFilesAreReportedAndLeftAlone) {
    TempDir dir;
    const std::string text = dir.file("notes.flac").str();
    TempDir::write(text.c_str(), "This is not a FLAC file at all.\n");
    RunResult run = runEditor(writerVector(text, {"TITLE=x"}));
    EXPECT_EQ(run.result, 0);
    EXPECT_EQ(run.err, text +
                           ": ERROR: reading metadata, status = "
                           "\"FLAC__METADATA_CHAIN_STATUS_NOT_A_FLAC_FILE\"\n"
                           "\nThe file does not appear to be a FLAC file.\n");
    EXPECT_EQ(readBytes(text), "This is not a FLAC file at all.\n");

    const std::string missing = dir.file("missing.flac").str();
    run = runEditor(writerVector(missing, {"TITLE=x"}));
    EXPECT_EQ(run.result, 0);
    EXPECT_EQ(run.err, missing +
                           ": ERROR: reading metadata, status = "
                           "\"FLAC__METADATA_CHAIN_STATUS_ERROR_OPENING_FILE\"\n"
                           "\nThe FLAC file could not be opened.  Most likely the file does not "
                           "exist\nor is not readable.\n");
    // A set operation on a missing path must not create the file.
    EXPECT_FALSE(std::filesystem::exists(missing));

    // A failed file does not stop the next one, but the result tells.
    const std::string good = copyFixture(dir, "untagged.flac");
    // The failing file comes first on purpose: the good one is still edited, yet the result stays
    // 0 for the whole run.
    run = runEditor({"--set-tag=TITLE=x", missing, good});
    EXPECT_EQ(run.result, 0);
    EXPECT_EQ(readComments(good).comments, Strings{"TITLE=x"});
}

TEST(FlacEditWriteTest, ReadOnlyFileIsNotWrittenEitherWay) {
    const std::string notWritable =
        ": ERROR: writing FLAC file, status = "
        "\"FLAC__METADATA_CHAIN_STATUS_NOT_WRITABLE\"\n"
        "\nThe FLAC file does not have write permissions.\n";
    // A small change fits the padding (rewritten in place); a big one needs a new file renamed
    // over the old, which a writable folder would allow.
    for (const std::string& value : {std::string("small"), bigValue()}) {
        TempDir dir;
        const std::string path = copyFixture(dir, "tagged.flac");
        const std::string bytes = readBytes(path);
        ASSERT_EQ(chmod(path.c_str(), 0444), 0);
        // The folder is opened up so that only the file's own mode stands in the way. Replacing a
        // file by rename needs rights on the folder, not on the file, so the big value would get
        // through if the editor did not look at the file's mode.
        ASSERT_EQ(chmod(dir.path().str().c_str(), 0777), 0);
        RunResult run;
        {
            // Root is not held back by permission bits, so the mode would mean nothing in a run as
            // root. The braces end this object's life before the checks read the file.
            AsUnprivilegedUser user;
            run = runEditor(writerVector(path, {"TITLE=" + value}));
        }
        EXPECT_EQ(run.result, 0);
        EXPECT_EQ(run.err, path + notWritable);
        EXPECT_EQ(readBytes(path), bytes);
        EXPECT_EQ(fileMode(path), 0444u);
        // Counts the folder's entries: one means that just the fixture copy is there and no
        // temporary file was left behind.
        EXPECT_EQ(std::distance(std::filesystem::directory_iterator(dir.path().str()),
                                std::filesystem::directory_iterator()),
                  1);
    }
}

TEST(FlacEditWriteTest, ReadOnlyFolderFailsTheRewriteAndKeepsTheFile) {
    TempDir dir;
    const std::string path = copyFixture(dir, "tagged.flac");
    const std::string bytes = readBytes(path);
    // The opposite setup to the read-only file: the file may be written by anyone, but the folder
    // allows no new entry, so only the rewrite through a second file is blocked.
    ASSERT_EQ(chmod(path.c_str(), 0666), 0);
    ASSERT_EQ(chmod(dir.path().str().c_str(), 0555), 0);
    RunResult run;
    {
        AsUnprivilegedUser user;
        run = runEditor(writerVector(path, {"TITLE=" + bigValue()}));
    }
    EXPECT_EQ(run.result, 0);
    // The status is about opening, not about write permission, because what fails is creating the
    // new file beside the old one.
    EXPECT_EQ(run.err, path +
                           ": ERROR: writing FLAC file, status = "
                           "\"FLAC__METADATA_CHAIN_STATUS_ERROR_OPENING_FILE\"\n"
                           "\nThe FLAC file could not be opened.  Most likely the file does not "
                           "exist\nor is not readable.\n");
    EXPECT_EQ(readBytes(path), bytes);
    EXPECT_EQ(std::distance(std::filesystem::directory_iterator(dir.path().str()),
                            std::filesystem::directory_iterator()),
              1);

    // The same folder still lets a change that fits the padding through, in place.
    {
        AsUnprivilegedUser user;
        run = runEditor(writerVector(path, {"TITLE=small"}));
    }
    EXPECT_EQ(run.result, 1) << run.err;
    EXPECT_EQ(readComments(path).comments, Strings{"TITLE=small"});
}

TEST(FlacEditWriteTest, RewrittenFileKeepsItsPermissionsAndAudio) {
    TempDir dir;
    const std::string path = copyFixture(dir, "stereo.flac");
    // 0640 differs from the 0644 that a new file gets under the common umask 022, so the check
    // below notices if the replacement just took default permissions.
    ASSERT_EQ(chmod(path.c_str(), 0640), 0);
    AudioSnapshot audio(path);
    const RunResult run = runEditor(writerVector(path, {"TITLE=" + bigValue()}));
    EXPECT_EQ(run.result, 1) << run.err;
    EXPECT_EQ(readComments(path).comments, Strings{"TITLE=" + bigValue()});
    EXPECT_EQ(fileMode(path), 0640u);
    audio.expectIntact();
}

TEST(FlacEditWriteTest, RemoveTagAndRemoveFirstTagMatchNamesIgnoringCase) {
    TempDir dir;
    const std::string path = copyFixture(dir, "untagged.flac");
    ASSERT_EQ(runEditor({"--set-tag=Title=one", "--set-tag=ARTIST=a", "--set-tag=TITLE=two",
                         "--set-tag=title=three", path})
                  .result,
              1);
    // Of Title=one, TITLE=two and title=three only the first goes. The others keep their order and
    // their own spelling.
    EXPECT_EQ(runEditor({"--remove-first-tag=TITLE", path}).result, 1);
    EXPECT_EQ(readComments(path).comments, (Strings{"ARTIST=a", "TITLE=two", "title=three"}));
    EXPECT_EQ(runEditor({"--remove-tag=tItLe", path}).result, 1);
    EXPECT_EQ(readComments(path).comments, Strings{"ARTIST=a"});

    const std::string bytes = readBytes(path);
    // Removing a name that isn't there is a success, and the file is not rewritten for it.
    EXPECT_EQ(runEditor({"--remove-tag=NONE", "--remove-first-tag=NONE", path}).result, 1);
    EXPECT_EQ(readBytes(path), bytes);
}

TEST(FlacEditWriteTest, SetTagFromFile) {
    TempDir dir;
    const std::string path = copyFixture(dir, "untagged.flac");
    const std::string lyrics = dir.file("lyrics.txt").str();
    TempDir::write(lyrics.c_str(), "line one\nline two = still value\n");
    RunResult run = runEditor({"--set-tag-from-file=LYRICS=" + lyrics, path});
    EXPECT_EQ(run.result, 1) << run.err;
    // The whole file becomes one value: the line breaks stay, the last one included, and the
    // equals sign in the second line doesn't start a new field.
    EXPECT_EQ(readComments(path).comments, Strings{"LYRICS=line one\nline two = still value\n"});

    const std::string bytes = readBytes(path);
    const std::string big = dir.file("big.txt").str();
    // 1048576 bytes is exactly 1 MiB, and that size is already refused.
    TempDir::write(big.c_str(), std::string(1048576, 'a'));
    const std::string nuls = dir.file("nuls.txt").str();
    // The explicit length is needed; without it the string would end at the NUL and hold just "a".
    TempDir::write(nuls.c_str(), std::string("a\0b", 3));
    const std::string missing = dir.file("missing.txt").str();
    const std::string folder = dir.path().str();
    // A FIFO is refused at once instead of waited on for a writer.
    const std::string fifo = dir.file("fifo.txt").str();
    FifoGuard guard(fifo);
    ASSERT_TRUE(guard.made());
    struct Case {
        std::string file;
        std::string message;
    } cases[] = {
        {big, path + ": ERROR: file '" + big + "' for 'X' tag value is too large\n"},
        {nuls, path + ": ERROR: file '" + nuls + "' for 'X' tag value has embedded NULs\n"},
        {missing, path + ": ERROR: can't open file '" + missing + "' for 'X' tag value\n"},
        {folder,
         path + ": ERROR: while reading file '" + folder + "' for 'X' tag value: Is a directory\n"},
        {fifo,
         path + ": ERROR: while reading file '" + fifo + "' for 'X' tag value: Invalid argument\n"},
    };
    for (const auto& c : cases) {
        // A valid --set-tag goes ahead of the failing item, so unchanged bytes show that the
        // operations are written together or not at all.
        run = runEditor({"--set-tag=A=b", "--set-tag-from-file=X=" + c.file, path});
        EXPECT_EQ(run.result, 0) << c.file;
        EXPECT_EQ(run.err, c.message);
        EXPECT_EQ(readBytes(path), bytes);
    }
    EXPECT_FALSE(guard.rescued()) << "the editor waited on the FIFO";

    // An empty file has no text to convert; raw it gives an empty value.
    const std::string empty = dir.file("empty.txt").str();
    TempDir::write(empty.c_str(), "");
    run = runEditor({"--set-tag-from-file=X=" + empty, path});
    EXPECT_EQ(run.result, 0);
    // The conversion's own message comes first and has no path in front, unlike the editor's error
    // line after it.
    EXPECT_EQ(run.err, "Unicode translation error 87\n" + path + ": ERROR: converting file '" +
                           empty + "' contents to UTF-8 for tag value\n");
    run = runEditor({"--no-utf8-convert", "--set-tag-from-file=X=" + empty, path});
    EXPECT_EQ(run.result, 1);
    EXPECT_EQ(readComments(path).comments.back(), "X=");
}

TEST(FlacEditWriteTest, StreaminfoFieldsAreShownAndSet) {
    TempDir dir;
    const std::string path = copyFixture(dir, "stereo.flac");
    FLAC__StreamMetadata info;
    ASSERT_TRUE(FLAC__metadata_get_streaminfo(path.c_str(), &info));
    // A reference into info, not a copy: the second FLAC__metadata_get_streaminfo call refills
    // info, and the checks after it read the new values through si.
    const auto& si = info.data.stream_info;
    std::string md5;
    for (const FLAC__byte b : si.md5sum) {
        // Two hex digits and the terminating NUL for each byte.
        char hex[3];
        std::snprintf(hex, sizeof hex, "%02x", b);
        md5 += hex;
    }
    RunResult run = runEditor({"--show-md5sum", "--show-min-blocksize", "--show-max-blocksize",
                               "--show-min-framesize", "--show-max-framesize", "--show-sample-rate",
                               "--show-channels", "--show-bps", "--show-total-samples", path});
    EXPECT_EQ(run.result, 1);
    // Values come out one per line in the order of the options. The last four are fixed facts of
    // the fixture: 13230 samples at 44100 Hz are 0.3 seconds.
    EXPECT_EQ(run.out, md5 + "\n" + std::to_string(si.min_blocksize) + "\n" +
                           std::to_string(si.max_blocksize) + "\n" +
                           std::to_string(si.min_framesize) + "\n" +
                           std::to_string(si.max_framesize) + "\n44100\n2\n16\n13230\n");

    const std::string bytes = readBytes(path);
    EXPECT_EQ(runEditor({"--show-md5sum", "--show-total-samples", path}).result, 1);
    EXPECT_EQ(readBytes(path), bytes);  // showing writes nothing

    // Many values sit at the edge of their field: 65535 is the largest 16-bit number, 16777215 is
    // 2^24 - 1 and 68719476735 is 2^36 - 1. The show option follows the set options and so prints
    // the new total. The header no longer describes the audio afterwards, so the copy can't be
    // used for a decode check.
    run = runEditor({"--set-md5sum=00112233445566778899aabbccddeeff", "--set-min-blocksize=16",
                     "--set-max-blocksize=65535", "--set-min-framesize=1",
                     "--set-max-framesize=16777215", "--set-sample-rate=48000", "--set-channels=1",
                     "--set-bps=24", "--set-total-samples=68719476735", "--with-filename",
                     "--show-total-samples", path});
    EXPECT_EQ(run.result, 1) << run.err;
    EXPECT_EQ(run.out, path + ":68719476735\n");
    ASSERT_TRUE(FLAC__metadata_get_streaminfo(path.c_str(), &info));
    EXPECT_EQ(si.min_blocksize, 16u);
    EXPECT_EQ(si.max_blocksize, 65535u);
    EXPECT_EQ(si.min_framesize, 1u);
    EXPECT_EQ(si.max_framesize, 16777215u);
    EXPECT_EQ(si.sample_rate, 48000u);
    EXPECT_EQ(si.channels, 1u);
    EXPECT_EQ(si.bits_per_sample, 24u);
    EXPECT_EQ(si.total_samples, 68719476735ull);
    EXPECT_EQ(si.md5sum[0], 0x00);
    EXPECT_EQ(si.md5sum[15], 0xFF);
}

TEST(FlacEditWriteTest, AFailingBlockOperationWritesNothingElse) {
    TempDir dir;
    const std::string path = copyFixture(dir, "tagged.flac");
    const std::string bytes = readBytes(path);
    const std::string missing = dir.file("missing").str();
    const Strings operations = {
        "--import-cuesheet-from=" + missing,
        "--export-cuesheet-to=" + missing,
        "--import-picture-from=|image/png|||" + missing,
        "--export-picture-to=" + missing,
    };
    // The tag and the padding come before the failing operation, so they have been accepted by the
    // time it is reached and must still not arrive in the file.
    for (const auto& op : operations) {
        const RunResult run = runEditor({"--set-tag=NEW=value", "--add-padding=100", op, path});
        EXPECT_EQ(run.result, 0) << op;
        EXPECT_NE(run.err.find(path + ": ERROR"), std::string::npos) << run.err;
        // Compares inside EXPECT_TRUE so that a failure doesn't print the binary contents of both
        // files.
        EXPECT_TRUE(readBytes(path) == bytes) << op;
    }
    // The counterpart: the same vector without the failing operation goes through, so the refusals
    // above were due to that operation alone.
    const RunResult padded = runEditor({"--set-tag=NEW=value", "--add-padding=100", path});
    EXPECT_EQ(padded.result, 1) << padded.err;
    EXPECT_EQ(readComments(path).comments.back(), "NEW=value");
}

TEST(FlacEditWriteTest, RunsInARowAndFromTwoThreads) {
    TempDir dir;
    const std::string a = copyFixture(dir, "untagged.flac", "a.flac");
    const std::string b = copyFixture(dir, "untagged.flac", "b.flac");
    // A refused vector stops the parser midway; the runs after it start over.
    EXPECT_EQ(runEditor({"--set-channels=0", "--nonsense", "--set-tag=X=1", a, b}).result, 0);
    // getopt keeps its position in globals such as optind, so a run that began where the refused
    // one stopped would misread this vector. N=1 as the only comment later also shows that X=1 was
    // never stored.
    EXPECT_EQ(runEditor({"--set-tag=N=1", a}).result, 1);
    // The path stands before the option here, an order the editor must accept too.
    EXPECT_EQ(runEditor({b, "--set-tag=N=2"}).result, 1);
    EXPECT_EQ(readComments(a).comments, Strings{"N=1"});
    EXPECT_EQ(readComments(b).comments, Strings{"N=2"});

    std::vector<std::thread> threads;
    int results[2] = {0, 0};
    for (int t = 0; t < 2; t++) {
        // t is captured by value because the loop goes on changing it while the thread runs. Each
        // thread has its own file and its own slot in results, so what they share is the editor's
        // state. The capture of output in runEditor is process-wide and can't be nested, hence the
        // direct calls to flacedit_run.
        threads.emplace_back([&, t] {
            const std::string& path = t == 0 ? a : b;
            int ok = 1;
            for (int i = 0; i < 20; i++) {
                // Built anew in each round, as the editor may reorder the pointers and needs
                // writable strings.
                std::string args[] = {"bogus", "--remove-all-tags",
                                      "--set-tag=RUN=" + std::to_string(i), path};
                char* argv[] = {args[0].data(), args[1].data(), args[2].data(), args[3].data(),
                                nullptr};
                // The count of 4 leaves out the closing null pointer. The bitwise AND keeps a
                // single failed run visible to the end.
                ok &= flacedit_run(4, argv);
            }
            results[t] = ok;
        });
    }
    // The threads use locals of this test by reference, so they must finish before results is read
    // or the paths go away.
    for (auto& thread : threads) thread.join();
    EXPECT_EQ(results[0], 1);
    EXPECT_EQ(results[1], 1);
    // Each round removes all tags first, so just the last value is left: i runs from 0 to 19.
    EXPECT_EQ(readComments(a).comments, Strings{"RUN=19"});
    EXPECT_EQ(readComments(b).comments, Strings{"RUN=19"});
}
