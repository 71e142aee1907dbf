/*
 * Runs the metadata editor on copies of fixture files in a temporary directory and compares its
 * result, its output streams and, after edits, the file itself with exact values. A result of 1
 * means success here and 0 failure, the reverse of a process exit status. Later tests call the
 * hexdump, usage, field-splitting and exit helpers directly.
 */
#include <FLAC/metadata.h>
#include <gtest/gtest.h>

#include <filesystem>
#include <string>
#include <vector>

#include "JVTag/flacedit/FlacEditOperations.h"
#include "JVTag/flacedit/FlacEditUsage.h"
#include "tests/JVTag/flacedit/FlacEditTestSupport.h"
#include "tests/support/FifoGuard.h"

using namespace flacedit_test;

namespace {

using Strings = std::vector<std::string>;

// The comments of tagged.flac in stored order. Both export checks compare against the whole text,
// so a change to the fixture's tags needs one here.
const char kTaggedExport[] =
    "TITLE=Flac Title\nARTIST=Flac Artist\nALBUM=Flac Album\nGENRE=Test Genre\n"
    "TRACKNUMBER=3\nDATE=2007\nCOMMENTS=flac comment\nREPLAYGAIN_TRACK_GAIN=-3.25 dB\n";

}  // namespace

TEST(FlacEditOutputTest, ShowTagAndVendorWithAndWithoutFileName) {
    TempDir dir;
    const std::string path = copyFixture(dir, "tagged.flac");
    const std::string vendor = readComments(path).vendor;
    ASSERT_FALSE(vendor.empty());
    // Adds a second title under a lower-case name. The next run finds both with Title, so names
    // match without regard to case and setting a tag appends instead of replacing.
    ASSERT_EQ(runEditor({"--set-tag=title=Second", path}).result, 1);

    RunResult run = runEditor({"--show-vendor-tag", "--show-tag=Title", path});
    EXPECT_EQ(run.result, 1);
    EXPECT_EQ(run.err, "");
    EXPECT_EQ(run.out, vendor + "\nTITLE=Flac Title\ntitle=Second\n");

    run = runEditor({"--with-filename", "--show-vendor-tag", "--show-tag=ARTIST", path});
    EXPECT_EQ(run.out, path + ":" + vendor + "\n" + path + ":ARTIST=Flac Artist\n");

    // Two files: the name is on by default, and each file's lines come in turn.
    const std::string other = copyFixture(dir, "stereo.flac");
    run = runEditor({"--show-tag=TITLE", path, other});
    EXPECT_EQ(run.out,
              path + ":TITLE=Flac Title\n" + path + ":title=Second\n" + other + ":TITLE=Stereo\n");
    run = runEditor({"--no-filename", "--show-tag=TITLE", path, other});
    EXPECT_EQ(run.out, "TITLE=Flac Title\ntitle=Second\nTITLE=Stereo\n");

    // A file without a comment block has nothing to show, and that is no error.
    dropCommentBlock(other);
    run = runEditor({"--show-vendor-tag", "--show-tag=TITLE", other});
    EXPECT_EQ(run.result, 1);
    EXPECT_EQ(run.out, "");
}

TEST(FlacEditOutputTest, ShowTagPrintsNonAsciiTextAndRawBytes) {
    TempDir dir;
    const std::string path = copyFixture(dir, "untagged.flac");
    // C3 A9 is the UTF-8 form of one accented letter. The same two bytes must come back with
    // conversion on, which is the default, and with it off.
    ASSERT_EQ(runEditor({"--set-tag=TITLE=Caf\xC3\xA9", path}).result, 1);
    EXPECT_EQ(runEditor({"--show-tag=TITLE", path}).out, "TITLE=Caf\xC3\xA9\n");
    EXPECT_EQ(runEditor({"--no-utf8-convert", "--show-tag=TITLE", path}).out,
              "TITLE=Caf\xC3\xA9\n");
}

TEST(FlacEditOutputTest, ExportTagsNeverCarriesTheFileName) {
    TempDir dir;
    const std::string path = copyFixture(dir, "tagged.flac");
    RunResult run = runEditor({"--export-tags-to=-", path});
    EXPECT_EQ(run.result, 1);
    EXPECT_EQ(run.out, kTaggedExport);

    const std::string exported = dir.file("tags.txt").str();
    // The prefix is asked for on purpose: a line such as path:TITLE=Flac Title would no longer
    // import as TITLE, so an export must ignore the option.
    run = runEditor({"--with-filename", "--export-tags-to=" + exported, path});
    EXPECT_EQ(run.result, 1);
    EXPECT_EQ(run.out, "");
    EXPECT_EQ(readBytes(exported), kTaggedExport);

    // And back: importing the export into another file gives the same comments.
    const std::string target = copyFixture(dir, "untagged.flac");
    run = runEditor({"--import-tags-from=" + exported, target});
    EXPECT_EQ(run.result, 1) << run.err;
    EXPECT_EQ(readComments(target).comments, readComments(path).comments);
}

TEST(FlacEditOutputTest, ExportFailuresAreReported) {
    TempDir dir;
    const std::string path = copyFixture(dir, "tagged.flac");
    const std::string folder = dir.path().str();
    RunResult run = runEditor({"--export-tags-to=" + folder, path});
    EXPECT_EQ(run.result, 0);
    EXPECT_EQ(run.err, path + ": ERROR: can't open export file " + folder + ": Is a directory\n");

    // A full disk shows only when the file is closed.
    if (std::filesystem::exists("/dev/full")) {
        // Opening /dev/full works but writes to it fail with ENOSPC, so this gets past the open.
        run = runEditor({"--export-tags-to=/dev/full", path});
        EXPECT_EQ(run.result, 0);
        EXPECT_EQ(run.err,
                  path + ": ERROR: can't write export file /dev/full: No space left on device\n");
    }
}

TEST(FlacEditOutputTest, ImportTagsLinesAndTheirErrors) {
    TempDir dir;
    const std::string path = copyFixture(dir, "untagged.flac");
    const std::string tags = dir.file("tags.txt").str();

    // CR LF lines read like LF lines; values keep their '=' and blanks.
    TempDir::write(tags.c_str(), "TITLE=One\r\nARTIST=a = b \nTITLE=Two\n");
    RunResult run = runEditor({"--import-tags-from=" + tags, path});
    EXPECT_EQ(run.result, 1) << run.err;
    EXPECT_EQ(readComments(path).comments, (Strings{"TITLE=One", "ARTIST=a = b ", "TITLE=Two"}));

    // Taken after the good import. The refused imports below are compared with it byte for byte;
    // four of them begin with the valid line A=1, so an import that saved as it went would be
    // caught.
    const std::string bytes = readBytes(path);
    struct Case {
        std::string content;
        std::string message;
    } cases[] = {
        // The last line without its newline stops the whole import: nothing is written.
        {"A=1\nB=2", tags + ": ERROR: line too long, aborting\n"},
        {"A=1\n" + std::string(65535, 'x') + "\n", tags + ": ERROR: line too long, aborting\n"},
        {"A=1\nNO EQUALS\n", tags + ": ERROR: malformed vorbis comment field \"NO EQUALS\",\n"
                                    "       field contains no '=' character\n"},
        {"A=1\n\n", tags + ": ERROR: malformed vorbis comment field \"\",\n"
                           "       field contains no '=' character\n"},
        {"A~=1\n", tags + ": ERROR: malformed vorbis comment field \"A~=1\",\n"
                          "       field name contains invalid character\n"},
    };
    for (const auto& c : cases) {
        TempDir::write(tags.c_str(), c.content);
        run = runEditor({"--import-tags-from=" + tags, path});
        EXPECT_EQ(run.result, 0) << c.content.substr(0, 20);
        EXPECT_EQ(run.err, c.message);
        EXPECT_EQ(readBytes(path), bytes);
    }

    // The longest line there may be: 65534 characters and the newline.
    const std::string longValue(65534 - 2, 'v');
    // The name and '=' take two characters, so 65532 times v makes a line of exactly 65534. The
    // refused case above has 65535, one too many.
    TempDir::write(tags.c_str(), "L=" + longValue + "\n");
    // The comments from the first import are removed first, so the long one stands alone in the
    // comparison.
    run = runEditor({"--remove-all-tags", "--import-tags-from=" + tags, path});
    EXPECT_EQ(run.result, 1) << run.err.substr(0, 200);
    EXPECT_EQ(readComments(path).comments, Strings{"L=" + longValue});

    const std::string missing = dir.file("missing.txt").str();
    run = runEditor({"--import-tags-from=" + missing, path});
    EXPECT_EQ(run.result, 0);
    EXPECT_EQ(run.err, path + ": ERROR: can't open import file " + missing +
                           ": No such file or directory\n");
    const std::string folder = dir.path().str();
    // On Linux fopen can open a directory for reading and the error comes with the first read, so
    // this text pins a check made before any line is read.
    run = runEditor({"--import-tags-from=" + folder, path});
    EXPECT_EQ(run.result, 0);
    EXPECT_EQ(run.err, path + ": ERROR: can't open import file " + folder + ": Is a directory\n");
    // A FIFO is refused at once instead of waited on for a writer ("-" reads a pipe).
    const std::string fifo = dir.file("fifo.txt").str();
    // Opening a FIFO for reading normally blocks until a writer opens it. The guard lets the test
    // end even then, and rescued() tells whether it had to step in, so a wait shows as a failure
    // and not as a hang.
    FifoGuard guard(fifo);
    ASSERT_TRUE(guard.made());
    run = runEditor({"--import-tags-from=" + fifo, path});
    EXPECT_EQ(run.result, 0);
    EXPECT_EQ(run.err, path + ": ERROR: can't open import file " + fifo + ": Invalid argument\n");
    EXPECT_FALSE(guard.rescued()) << "the import waited on the FIFO";
}

TEST(FlacEditOutputTest, ImportCreatesTheCommentBlockWhenThereIsNone) {
    TempDir dir;
    const std::string path = copyFixture(dir, "stereo.flac");
    // The fixture has a title of its own, TITLE=Stereo. It goes with the block, so the import has
    // to make a new block holding just the one comment.
    dropCommentBlock(path);
    const std::string tags = dir.file("tags.txt").str();
    TempDir::write(tags.c_str(), "TITLE=Imported\n");
    const RunResult run = runEditor({"--import-tags-from=" + tags, path});
    EXPECT_EQ(run.result, 1) << run.err;
    const CommentBlock after = readComments(path);
    EXPECT_TRUE(after.present);
    EXPECT_EQ(after.comments, Strings{"TITLE=Imported"});
}

TEST(FlacEditOutputTest, HexdumpLines) {
    std::vector<FLAC__byte> bytes;
    // Gives 41 to 50 in hex for the first sixteen bytes, then 7F, and for i from 17 to 19 the
    // codes 7E, 7D and 7C. Twenty bytes make one full row and a second row of four.
    for (int i = 0; i < 20; i++)
        bytes.push_back(static_cast<FLAC__byte>(i < 16 ? 'A' + i : i == 16 ? 0x7F : '~' - i + 17));
    testing::internal::CaptureStdout();
    flacedit_hexdump("f.flac", bytes.data(), static_cast<unsigned>(bytes.size()), "    ");
    // A null name leaves out the prefix and its colon. The offset starts at 00000000 again because
    // it counts from the pointer passed in. In a short row the absent bytes print as 00 in the hex
    // part but as blanks in the text part, where 7F prints as a dot.
    flacedit_hexdump(nullptr, bytes.data() + 16, 4, "");
    std::fflush(stdout);
    EXPECT_EQ(testing::internal::GetCapturedStdout(),
              "f.flac:    00000000: 41 42 43 44 45 46 47 48 49 4A 4B 4C 4D 4E 4F 50 "
              "ABCDEFGHIJKLMNOP\n"
              "f.flac:    00000010: 7F 7E 7D 7C 00 00 00 00 00 00 00 00 00 00 00 00 "
              ".~}|            \n"
              "00000000: 7F 7E 7D 7C 00 00 00 00 00 00 00 00 00 00 00 00 .~}|            \n");
}

TEST(FlacEditOutputTest, HelpAndVersion) {
    RunResult run = runEditor({"--version"});
    EXPECT_EQ(run.result, 1);
    EXPECT_EQ(run.out, "metaflac 1.1.3\n");
    EXPECT_EQ(run.err, "");

    // The version stops everything else.
    TempDir dir;
    const std::string path = copyFixture(dir, "tagged.flac");
    const std::string bytes = readBytes(path);
    run = runEditor({"--version", "--remove-all-tags", "--show-vendor-tag", path});
    EXPECT_EQ(run.result, 1);
    EXPECT_EQ(run.out, "metaflac 1.1.3\n");
    EXPECT_EQ(readBytes(path), bytes);

    run = runEditor({"--help"});
    EXPECT_EQ(run.result, 1);
    EXPECT_EQ(run.err, "");
    const std::string rule(78, '=');
    // rfind with position 0 can match only at the start, so a result of 0 means that the help
    // begins with this text.
    EXPECT_EQ(
        run.out.rfind(rule + "\nmetaflac - Command-line FLAC metadata editor version 1.1.3\n", 0),
        0u);
    EXPECT_NE(run.out.find("Usage:\n  metaflac [options] [operations] FLACfile [FLACfile ...]\n"
                           "\nUse metaflac to list, add, remove, or edit metadata in one or more "
                           "FLAC files.\nYou may perform one major operation, or many shorthand "
                           "operations at a time.\n\nOptions:\n--preserve-modtime    "),
              std::string::npos);
    EXPECT_NE(run.out.find("\nShorthand operations:\n"), std::string::npos);
    for (const char* option : {"--set-tag=", "--remove-replay-gain", "--list", "--block-type="})
        EXPECT_NE(run.out.find(option), std::string::npos) << option;

    // The help runs the operations after it.
    run = runEditor({"--help", "--show-tag=DATE", path});
    EXPECT_EQ(run.result, 1);
    // DATE=2007 and its newline are ten characters. Only the tail is compared because the help
    // text comes before it on the same stream.
    EXPECT_EQ(run.out.substr(run.out.size() - 10), "DATE=2007\n");

    testing::internal::CaptureStderr();
    // With a message the call returns 1, and with a null one it returns 0. This text goes to
    // standard error, unlike the full help.
    EXPECT_EQ(flacedit_short_usage("ERROR: %s\n", "something"), 1);
    const std::string shortText = testing::internal::GetCapturedStderr();
    EXPECT_EQ(shortText.rfind("ERROR: something\n" + rule + "\n", 0), 0u);
    EXPECT_NE(shortText.find("\nThis is the short help; for full help use 'metaflac --help'\n\n"
                             "Usage:\n"),
              std::string::npos);
    EXPECT_EQ(shortText.find("Shorthand operations:"), std::string::npos);
}

TEST(FlacEditOutputTest, CommonRoutines) {
    char* field = nullptr;
    char* name = nullptr;
    char* value = nullptr;
    unsigned length = 99;
    const char* violation = nullptr;
    // The first '=' splits the field: N=v=w gives the name N and the value v=w, of length 3. The
    // strings belong to the caller, who releases them with free.
    ASSERT_EQ(flacedit_parse_comment_field("N=v=w", &field, &name, &value, &length, &violation), 1);
    EXPECT_STREQ(field, "N=v=w");
    EXPECT_STREQ(name, "N");
    EXPECT_STREQ(value, "v=w");
    EXPECT_EQ(length, 3u);
    std::free(field);
    std::free(name);
    std::free(value);
    ASSERT_EQ(flacedit_parse_comment_field("N=", nullptr, &name, &value, &length, &violation), 1);
    EXPECT_EQ(length, 0u);
    std::free(name);
    std::free(value);
    // After a refusal the test reads violation and frees nothing: name and value may still hold
    // the pointers released above.
    EXPECT_EQ(flacedit_parse_comment_field("N", nullptr, &name, &value, &length, &violation), 0);
    EXPECT_STREQ(violation, "field contains no '=' character");
    EXPECT_EQ(flacedit_parse_comment_field("\x7E=x", nullptr, &name, &value, &length, &violation),
              0);
    EXPECT_STREQ(violation, "field name contains invalid character");

    char* copy = flacedit_strdup("text");
    EXPECT_STREQ(copy, "text");
    std::free(copy);

    // The call ends the process, so gtest runs it in a child process. Here 1 is an exit status and
    // means failure.
    EXPECT_EXIT(flacedit_die("out of memory allocating chain"), testing::ExitedWithCode(1),
                "^ERROR: out of memory allocating chain\n$");
}
