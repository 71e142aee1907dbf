/*
 * Parses argument vectors and checks what they produce: operations in order with their arguments,
 * flags, file names and the exact error output. A Parsed object holds the outcome of one vector,
 * with result 1 if it was accepted and 0 if refused, and op(i) reaches operation number i. Refused
 * vectors print their messages and then the short usage, which is captured so that the tests need
 * no copy of it. The tests create none of the files they name, since parsing takes the names as
 * text. Later tests cover operations the parser joins, adds or links.
 */
#include <gtest/gtest.h>

#include <cstring>
#include <string>
#include <vector>

#include "JVTag/flacedit/FlacEditOptions.h"
#include "JVTag/flacedit/FlacEditUsage.h"
#include "tests/JVTag/flacedit/FlacEditTestSupport.h"

using flacedit_test::Parsed;

namespace {

// A null message makes the call print the usage alone and return 0; tests put the expected message
// in front. gtest can hold just one capture of standard error at a time, so this must run while no
// other is open.
std::string shortUsage() {
    testing::internal::CaptureStderr();
    EXPECT_EQ(flacedit_short_usage(nullptr), 0);
    return testing::internal::GetCapturedStderr();
}

// The option name is passed without its dashes. The text is compared letter for letter with the
// parser's output, so the two can only change together.
std::string warning(const char* option) {
    return std::string("WARNING: undocmented option --") + option +
           " should be used with caution,\n"
           "         only for repairing a damaged STREAMINFO block\n";
}

struct RefusedCase {
    std::vector<std::string> args;  // "f.flac" is appended
    std::string message;            // printed before the short usage
};

}  // namespace

// A refused streaminfo value must not print the caution that accepted ones get, since the whole
// error output is compared.
TEST(FlacEditParseTest, EveryOptionErrorPrintsItsMessageThenTheShortUsage) {
    // Many numbers here lie one step outside their range: 15 and 65536 for a block size of 16 to
    // 65535, 16777216 for 24 bits, 68719476736 for 36 bits. The first MD5 sum has 31 digits
    // instead of 32, and the second has 32 but ends in g, which is no hex digit. Block type names
    // are case-sensitive, so padding fails where PADDING passes. An application id needs four
    // characters or 0x with eight hex digits; abc and 0x1234567 are each one short.
    const RefusedCase cases[] = {
        {{"--set-md5sum=0123456789abcdef0123456789abcde"}, "ERROR (--set-md5sum): bad MD5 sum\n"},
        {{"--set-md5sum=0123456789abcdef0123456789abcdeg"}, "ERROR (--set-md5sum): bad MD5 sum\n"},
        {{"--set-min-blocksize=15"},
         "ERROR (--set-min-blocksize): value must be >= 16 and <= 65535\n"},
        {{"--set-max-blocksize=65536"},
         "ERROR (--set-max-blocksize): value must be >= 16 and <= 65535\n"},
        {{"--set-min-framesize=16777216"},
         "ERROR (--set-min-framesize): value must be a 24-bit unsigned integer\n"},
        {{"--set-max-framesize=-1"},
         "ERROR (--set-max-framesize): value must be a 24-bit unsigned integer\n"},
        {{"--set-sample-rate=0"}, "ERROR (--set-sample-rate): invalid sample rate\n"},
        // 2^32 + 44100 must not pass as 44100 once cut to 32 bits.
        {{"--set-sample-rate=4295011396"}, "ERROR (--set-sample-rate): invalid sample rate\n"},
        {{"--set-channels=0"}, "ERROR (--set-channels): value must be > 0 and <= 8\n"},
        {{"--set-channels=9"}, "ERROR (--set-channels): value must be > 0 and <= 8\n"},
        {{"--set-channels=2x"}, "ERROR (--set-channels): value must be > 0 and <= 8\n"},
        {{"--set-channels="}, "ERROR (--set-channels): value must be > 0 and <= 8\n"},
        {{"--set-bps=3"}, "ERROR (--set-bps): value must be >= 4 and <= 32\n"},
        {{"--set-bps=33"}, "ERROR (--set-bps): value must be >= 4 and <= 32\n"},
        {{"--set-total-samples=68719476736"},
         "ERROR (--set-total-samples): value must be a 36-bit unsigned integer\n"},
        // 2^64 + 1 must not wrap around to 1.
        {{"--set-total-samples=18446744073709551617"},
         "ERROR (--set-total-samples): value must be a 36-bit unsigned integer\n"},
        {{"--show-tag=A=B"},
         "ERROR (--show-tag): malformed vorbis comment field name \"A=B\",\n"
         "       field name contains invalid character\n"},
        {{"--remove-tag=TITLE~"},
         "ERROR (--remove-tag): malformed vorbis comment field name \"TITLE~\",\n"
         "       field name contains invalid character\n"},
        {{"--remove-first-tag=\x01X"},
         "ERROR (--remove-first-tag): malformed vorbis comment field name \"\x01X\",\n"
         "       field name contains invalid character\n"},
        {{"--set-tag=NOVALUE"},
         "ERROR (--set-tag): malformed vorbis comment field \"NOVALUE\",\n"
         "       field contains no '=' character\n"},
        {{"--set-tag=TIT\xC3\x89=x"},
         "ERROR (--set-tag): malformed vorbis comment field \"TIT\xC3\x89=x\",\n"
         "       field name contains invalid character\n"},
        {{"--set-tag-from-file=name.txt"},
         "ERROR (--set-tag-from-file): malformed vorbis comment field \"name.txt\",\n"
         "       field contains no '=' character\n"},
        {{"--import-tags-from="}, "ERROR (--import-tags-from): missing filename\n"},
        {{"--export-tags-to="}, "ERROR (--export-tags-to): missing filename\n"},
        {{"--import-cuesheet-from="}, "ERROR (--import-cuesheet-from): missing filename\n"},
        {{"--import-cuesheet-from=a.cue", "--import-cuesheet-from=b.cue"},
         "ERROR (--import-cuesheet-from): may be specified only once\n"},
        {{"--export-cuesheet-to="}, "ERROR (--export-cuesheet-to): missing filename\n"},
        {{"--import-picture-from="}, "ERROR (--import-picture-from): missing specification\n"},
        {{"--export-picture-to="}, "ERROR (--export-picture-to): missing filename\n"},
        {{"--add-seekpoint="},
         "ERROR (--add-seekpoint): malformed seekpoint specification \"\",\n"
         "       specification is empty\n"},
        {{"--add-seekpoint=10m"},
         "ERROR (--add-seekpoint): malformed seekpoint specification \"10m\",\n"
         "       specification contains invalid character\n"},
        {{"--add-seekpoint=1.5x"},
         "ERROR (--add-seekpoint): malformed seekpoint specification \"1.5x\",\n"
         "       garbled specification\n"},
        {{"--add-seekpoint=XX"},
         "ERROR (--add-seekpoint): malformed seekpoint specification \"XX\",\n"
         "       garbled specification\n"},
        {{"--add-padding=16777216"},
         "ERROR (--add-padding): illegal length \"16777216\", length must be >= 0 and < 2^24\n"},
        {{"--add-padding=-1"},
         "ERROR (--add-padding): illegal length \"-1\", length must be >= 0 and < 2^24\n"},
        {{"--list", "--block-number=1,,2"},
         "ERROR: malformed block number specification \"1,,2\"\n"},
        {{"--list", "--block-number=1x"}, "ERROR: malformed block number specification \"1x\"\n"},
        {{"--list", "--block-type=PADDING,padding"},
         "ERROR (--block-type): malformed block type specification \"PADDING,padding\"\n"},
        {{"--list", "--except-block-type=VORBIS_COMMENT:abcd"},
         "ERROR (--except-block-type): malformed block type specification "
         "\"VORBIS_COMMENT:abcd\"\n"},
        {{"--list", "--block-type=APPLICATION:abc"},
         "ERROR (--block-type): malformed block type specification \"APPLICATION:abc\"\n"},
        {{"--list", "--block-type=APPLICATION:0x1234567"},
         "ERROR (--block-type): malformed block type specification "
         "\"APPLICATION:0x1234567\"\n"},
        {{"--list", "--data-format=hex"}, "ERROR (--data-format): illegal data format \"hex\"\n"},
        {{"--list", "--application-data-format=binary"},
         "ERROR (--application-data-format): illegal application data format \"binary\"\n"},
        {{"--list", "--remove"}, "ERROR: you may only specify one major operation at a time\n"},
        {{"--list", "--show-md5sum"}, "ERROR: you may not mix shorthand and major operations\n"},
        {{"--list", "--block-type=PADDING", "--except-block-type=PICTURE"},
         "ERROR: you may not specify both '--block-type' and '--except-block-type'\n"},
        // getopt_long's own refusals are silenced: only the short usage shows.
        {{"--no-such-option"}, ""},
        {{"--show-m"}, ""},  // ambiguous: show-md5sum, show-min-blocksize, show-max-...
        {{"--with-filename=yes"}, ""},
        // Parsing goes on after an error, so every error of the vector is reported.
        {{"--set-channels=0", "--set-bps=3"},
         "ERROR (--set-channels): value must be > 0 and <= 8\n"
         "ERROR (--set-bps): value must be >= 4 and <= 32\n"},
    };
    const std::string usage = shortUsage();
    for (const auto& c : cases) {
        std::vector<std::string> args = c.args;
        args.push_back("f.flac");
        Parsed parsed(args);
        EXPECT_EQ(parsed.result, 0) << c.args[0];
        // Comparing the whole text also shows that the usage comes once, after the last message,
        // even when a vector has two errors. The label is the first argument, so cases that begin
        // with --list are told apart by the text itself.
        EXPECT_EQ(parsed.err, c.message + usage) << c.args[0];
    }
}

TEST(FlacEditParseTest, OneFileChecksAndTheMissingFile) {
    const std::string usage = shortUsage();
    // Each of these would tie several FLAC files to one outside file or stream. Two exports would
    // compete for one name, and standard input can be read through only once, so - is refused
    // where a named tags file is allowed.
    const RefusedCase cases[] = {
        {{"--import-cuesheet-from=x.cue"},
         "ERROR: you may only specify one FLAC file when using '--import-cuesheet-from'\n"},
        {{"--export-cuesheet-to=x.cue"},
         "ERROR: you may only specify one FLAC file when using '--export-cuesheet-to'\n"},
        {{"--export-picture-to=x.jpg"},
         "ERROR: you may only specify one FLAC file when using '--export-picture-to'\n"},
        {{"--import-tags-from=-"},
         "ERROR: you may only specify one FLAC file when using '--import-tags-from=-'\n"},
    };
    for (const auto& c : cases) {
        std::vector<std::string> args = c.args;
        args.push_back("a.flac");
        args.push_back("b.flac");
        Parsed parsed(args);
        EXPECT_EQ(parsed.result, 0) << c.args[0];
        EXPECT_EQ(parsed.err, c.message + usage) << c.args[0];
        EXPECT_EQ(parsed.options.num_files, 2u);
    }
    // Importing tags from a named file into many files is fine.
    Parsed many({"--import-tags-from=tags.txt", "a.flac", "b.flac"});
    EXPECT_EQ(many.result, 1);

    // Both operations are valid, so the missing file is the one error. --help and --version below
    // are accepted without a file because they have something to do on their own.
    Parsed noFile({"--show-md5sum", "--set-tag=A=b"});
    EXPECT_EQ(noFile.result, 0);
    EXPECT_EQ(noFile.err,
              "ERROR: you must specify at least one FLAC file;\n"
              "       metaflac cannot be used as a pipe\n" +
                  usage);
    EXPECT_EQ(Parsed({"--help"}).result, 1);
    EXPECT_EQ(Parsed({"--version"}).result, 1);
}

TEST(FlacEditParseTest, TheWritersVectorGivesRemoveAllThenSetTagsInOrder) {
    // writerVector() builds the arguments for replacing the comments of one file. From four
    // comments the parser must get five operations: the removal first, since after the set
    // operations it would delete what they added, and then one set per comment in the given order.
    Parsed parsed(flacedit_test::writerVector(
        "/music/song.flac", {"ARTIST=Someone", "TITLE=A=B", "=no name", "COMMENTS="}));
    ASSERT_EQ(parsed.result, 1);
    EXPECT_EQ(parsed.err, "");
    const FlacEditOptions& o = parsed.options;
    EXPECT_EQ(o.preserve_modtime, 0);
    EXPECT_EQ(o.prefix_with_filename, 0);
    EXPECT_EQ(o.utf8_convert, 1);
    EXPECT_EQ(o.use_padding, 1);
    ASSERT_EQ(o.num_files, 1u);
    EXPECT_STREQ(o.filenames[0], "/music/song.flac");
    EXPECT_EQ(o.num_major_ops, 0u);
    ASSERT_EQ(o.num_shorthand_ops, 5u);
    ASSERT_EQ(o.ops.num_operations, 5u);
    EXPECT_EQ(parsed.op(0).kind, FlacEditOpKind::RemoveAllTags);
    struct Expected {
        const char* field;
        const char* name;
        const char* value;
    } expected[] = {{"ARTIST=Someone", "ARTIST", "Someone"},
                    {"TITLE=A=B", "TITLE", "A=B"},  // only the first '=' splits
                    {"=no name", "", "no name"},    // an empty name passes the name rule
                    {"COMMENTS=", "COMMENTS", ""}};
    // op(0) is the removal, so expected[i] belongs to op(i + 1). kind tells which member of
    // argument holds the data; for a set operation that is set_tag, with the whole field kept
    // beside its two parts.
    for (unsigned i = 0; i < 4; i++) {
        const FlacEditSetTagArg& tag = parsed.op(i + 1).argument.set_tag;
        EXPECT_EQ(parsed.op(i + 1).kind, FlacEditOpKind::SetTag);
        EXPECT_STREQ(tag.field, expected[i].field);
        EXPECT_STREQ(tag.field_name, expected[i].name);
        EXPECT_STREQ(tag.field_value, expected[i].value);
        EXPECT_EQ(tag.field_value_length, std::strlen(expected[i].value));
        EXPECT_EQ(tag.value_from_file, 0);
    }

    Parsed fromFile({"--set-tag-from-file=LYRICS=/tmp/l.txt", "f.flac"});
    ASSERT_EQ(fromFile.result, 1);
    EXPECT_EQ(fromFile.op(0).kind, FlacEditOpKind::SetTag);
    // The flag says that field_value is a path and not the tag's text. The parser keeps the path
    // as given and does not put the file's contents there.
    EXPECT_EQ(fromFile.op(0).argument.set_tag.value_from_file, 1);
    EXPECT_STREQ(fromFile.op(0).argument.set_tag.field_value, "/tmp/l.txt");
}

TEST(FlacEditParseTest, FieldNameRuleAllowsPrintableAsciiUpToCloseBrace) {
    // The names sit on the edges of the allowed range, 20 to 7D in hex without 3D, the '='. The
    // long one runs from the blank to the closing brace; 1F, 7E and 7F lie just outside. The bytes
    // 80, C3 and FF are negative where char is signed, so a test of the upper limit alone would
    // let them through.
    struct NameCase {
        std::string name;
        bool accepted;
    } cases[] = {
        {" !\"#$%&'()*+,-./09:;<>?@AZ[\\]^_`az{|}", true},
        {"", true},
        {"A~", false},
        {"A\x7F", false},
        {"A\x1F", false},
        {"A\tB", false},
        {"\x80", false},
        {"caf\xC3\xA9", false},
        {"\xFF", false},
    };
    for (const auto& c : cases) {
        // The rule is tried on both kinds of input: one option takes the name from a whole field,
        // the other gets a bare name, where an '=' would itself be refused. An empty name passes
        // both.
        Parsed set({"--set-tag=" + c.name + "=v", "f.flac"});
        EXPECT_EQ(set.result, c.accepted ? 1 : 0) << c.name;
        Parsed show({"--show-tag=" + c.name, "f.flac"});
        EXPECT_EQ(show.result, c.accepted ? 1 : 0) << c.name;
    }
}

TEST(FlacEditParseTest, StreaminfoValuesAtTheirLimitsAreTakenWithTheWarning) {
    // The largest values are 2^16-1 for the block size, 2^24-1 for the frame size and 2^36-1 for
    // the sample total. The cautions go to the error output in the order of the options, but the
    // vector is still accepted.
    Parsed parsed({"--set-md5sum=00112233445566778899AaBbCcDdEeFf", "--set-min-blocksize=16",
                   "--set-max-blocksize=65535", "--set-min-framesize=0",
                   "--set-max-framesize=16777215", "--set-sample-rate=44100", "--set-channels=8",
                   "--set-bps=4", "--set-total-samples=68719476735", "f.flac"});
    ASSERT_EQ(parsed.result, 1);
    EXPECT_EQ(parsed.err, warning("set-md5sum") + warning("set-min-blocksize") +
                              warning("set-max-blocksize") + warning("set-min-framesize") +
                              warning("set-max-framesize") + warning("set-sample-rate") +
                              warning("set-channels") + warning("set-bps") +
                              warning("set-total-samples"));
    // Two hex digits make one byte, in the order written and in either case: AaBb gives AA BB.
    const FLAC__byte md5[16] = {0x00, 0x11, 0x22, 0x33, 0x44, 0x55, 0x66, 0x77,
                                0x88, 0x99, 0xAA, 0xBB, 0xCC, 0xDD, 0xEE, 0xFF};
    EXPECT_EQ(std::memcmp(parsed.op(0).argument.md5, md5, 16), 0);
    EXPECT_EQ(parsed.op(1).argument.value32, 16u);
    EXPECT_EQ(parsed.op(2).argument.value32, 65535u);
    EXPECT_EQ(parsed.op(4).argument.value32, 16777215u);
    EXPECT_EQ(parsed.op(5).argument.value32, 44100u);
    EXPECT_EQ(parsed.op(6).argument.value32, 8u);
    EXPECT_EQ(parsed.op(7).argument.value32, 4u);
    EXPECT_EQ(parsed.op(8).kind, FlacEditOpKind::SetTotalSamples);
    EXPECT_EQ(parsed.op(8).argument.value64, 68719476735ull);
    EXPECT_EQ(Parsed({"--set-bps=32", "f.flac"}).result, 1);
    EXPECT_EQ(Parsed({"--set-channels=1", "f.flac"}).result, 1);
}

TEST(FlacEditParseTest, EveryRowOfTheOptionTableIsRecognised) {
    // Each option alone with one file (the majors each on their own).
    const std::vector<std::string> options = {
        "--preserve-modtime",
        "--with-filename",
        "--no-filename",
        "--no-utf8-convert",
        "--dont-use-padding",
        "--no-cued-seekpoints",
        "--show-md5sum",
        "--show-min-blocksize",
        "--show-max-blocksize",
        "--show-min-framesize",
        "--show-max-framesize",
        "--show-sample-rate",
        "--show-channels",
        "--show-bps",
        "--show-total-samples",
        "--set-md5sum=0123456789abcdef0123456789abcdef",
        "--set-min-blocksize=4096",
        "--set-max-blocksize=4096",
        "--set-min-framesize=10",
        "--set-max-framesize=100",
        "--set-sample-rate=8000",
        "--set-channels=2",
        "--set-bps=16",
        "--set-total-samples=1000",
        "--show-vendor-tag",
        "--show-tag=TITLE",
        "--remove-all-tags",
        "--remove-tag=TITLE",
        "--remove-first-tag=TITLE",
        "--set-tag=TITLE=x",
        "--set-tag-from-file=TITLE=x.txt",
        "--import-tags-from=tags.txt",
        "--export-tags-to=tags.txt",
        "--import-cuesheet-from=x.cue",
        "--export-cuesheet-to=x.cue",
        "--import-picture-from=3||||cover.jpg",
        "--export-picture-to=cover.jpg",
        "--add-seekpoint=10s",
        "--add-replay-gain",
        "--remove-replay-gain",
        "--add-padding=1024",
        "--help",
        "--version",
        "--list",
        "--append",
        "--remove",
        "--remove-all",
        "--merge-padding",
        "--sort-padding",
        "--block-number=0,2",
        "--block-type=PADDING",
        "--except-block-type=PADDING",
        "--data-format=binary",
        "--application-data-format=hexdump",
        "--from-file=x.bin",
    };
    // The count guards the list against a lost entry, so a new option needs both a new line and a
    // new number. --remove and --remove-all are also the beginnings of longer names; getopt_long
    // takes an exact match before it settles for a prefix.
    ASSERT_EQ(options.size(), 55u);
    for (const auto& option : options) {
        Parsed parsed({option, "f.flac"});
        EXPECT_EQ(parsed.result, 1) << option << "\n" << parsed.err;
    }
    // Values may also follow as the next argument, and unambiguous prefixes are taken.
    Parsed separate({"--set-tag", "A=b", "--show-vendor", "--remove-first", "A", "f.flac"});
    // --show-vendor can only be --show-vendor-tag and --remove-first only --remove-first-tag, so
    // both are taken, while --show-m in the refused cases fits several names. The separate words
    // A=b and A become values and not file names, which leaves f.flac as the file.
    ASSERT_EQ(separate.result, 1);
    ASSERT_EQ(separate.options.ops.num_operations, 3u);
    EXPECT_STREQ(separate.op(0).argument.set_tag.field, "A=b");
    EXPECT_EQ(separate.op(1).kind, FlacEditOpKind::ShowVendorTag);
    EXPECT_EQ(separate.op(2).kind, FlacEditOpKind::RemoveFirstTag);
    EXPECT_STREQ(separate.op(2).argument.tag_name.field_name, "A");
}

TEST(FlacEditParseTest, FlagsAndThePrefixRule) {
    Parsed one({"--preserve-modtime", "--no-utf8-convert", "--dont-use-padding",
                "--no-cued-seekpoints", "--application-data-format=hexdump", "f.flac"});
    ASSERT_EQ(one.result, 1);
    EXPECT_EQ(one.options.preserve_modtime, 1);
    EXPECT_EQ(one.options.utf8_convert, 0);
    EXPECT_EQ(one.options.use_padding, 0);
    EXPECT_EQ(one.options.cued_seekpoints, 0);
    EXPECT_EQ(one.options.application_data_format_is_hexdump, 1);
    EXPECT_EQ(one.options.prefix_with_filename, 0);
    // Without an option the prefix depends on the number of files: off for one, on for two.
    // --no-filename and --with-filename override that in both directions.
    EXPECT_EQ(Parsed({"a.flac", "--show-md5sum", "b.flac"}).options.prefix_with_filename, 1);
    EXPECT_EQ(Parsed({"--no-filename", "a.flac", "b.flac"}).options.prefix_with_filename, 0);
    EXPECT_EQ(Parsed({"--with-filename", "a.flac"}).options.prefix_with_filename, 1);

    // Files may stand between the options; they are kept in their order.
    Parsed mixed({"a.flac", "--show-md5sum", "b.flac", "--show-bps", "c.flac"});
    // getopt_long moves the words that are not options behind the options while it reads, and
    // keeps their order, so the names come out as a, b, c although options stand between them.
    ASSERT_EQ(mixed.options.num_files, 3u);
    EXPECT_STREQ(mixed.options.filenames[0], "a.flac");
    EXPECT_STREQ(mixed.options.filenames[2], "c.flac");
    EXPECT_EQ(mixed.options.num_shorthand_ops, 2u);
}

TEST(FlacEditParseTest, SeekpointsCuesheetReplayGainAndLinks) {
    // Five seekpoint options become one operation at the place of the first, with the
    // specifications joined in order and a ';' after each. With --show-bps in between, that leaves
    // two operations. A fraction is allowed with s, as in 2.5s, while 1.5x is refused above as
    // garbled.
    Parsed joined({"--add-seekpoint=10s", "--show-bps", "--add-seekpoint=100x", "--add-seekpoint=X",
                   "--add-seekpoint=2.5s", "--add-seekpoint=4410", "f.flac"});
    ASSERT_EQ(joined.result, 1);
    ASSERT_EQ(joined.options.ops.num_operations, 2u);
    EXPECT_EQ(joined.op(0).kind, FlacEditOpKind::AddSeekpoint);
    EXPECT_STREQ(joined.op(0).argument.add_seekpoint.description, "10s;100x;X;2.5s;4410;");

    Parsed cued({"--import-cuesheet-from=a.cue", "f.flac"});
    ASSERT_EQ(cued.result, 1);
    // One option gave two operations: with no seekpoint operation to use, the parser adds one with
    // an empty description behind the import. The import stores its index, here 1, and the added
    // operation counts as a shorthand operation too.
    ASSERT_EQ(cued.options.ops.num_operations, 2u);
    EXPECT_EQ(cued.op(1).kind, FlacEditOpKind::AddSeekpoint);
    EXPECT_STREQ(cued.op(1).argument.add_seekpoint.description, "");
    EXPECT_EQ(cued.op(0).argument.import_cuesheet.add_seekpoint_operation, 1);
    EXPECT_EQ(cued.options.num_shorthand_ops, 2u);

    Parsed linked({"--add-seekpoint=10s", "--import-cuesheet-from=a.cue", "f.flac"});
    ASSERT_EQ(linked.options.ops.num_operations, 2u);
    // A seekpoint operation already exists as op(0), so the import links to that and none is
    // added.
    EXPECT_EQ(linked.op(1).argument.import_cuesheet.add_seekpoint_operation, 0);

    Parsed uncued({"--no-cued-seekpoints", "--import-cuesheet-from=a.cue", "f.flac"});
    ASSERT_EQ(uncued.options.ops.num_operations, 1u);
    // -1 stands for no linked operation. 0 could not serve for this, since it is a valid index, as
    // the vector before shows.
    EXPECT_EQ(uncued.op(0).argument.import_cuesheet.add_seekpoint_operation, -1);

    Parsed gain({"--remove-replay-gain", "f.flac"});
    const char* names[] = {"REPLAYGAIN_REFERENCE_LOUDNESS", "REPLAYGAIN_TRACK_GAIN",
                           "REPLAYGAIN_TRACK_PEAK", "REPLAYGAIN_ALBUM_GAIN",
                           "REPLAYGAIN_ALBUM_PEAK"};
    // The option expands into five ordinary tag removals, one for each name in this fixed order,
    // and leaves no operation of its own behind.
    ASSERT_EQ(gain.options.ops.num_operations, 5u);
    for (unsigned i = 0; i < 5; i++) {
        EXPECT_EQ(gain.op(i).kind, FlacEditOpKind::RemoveTag);
        EXPECT_STREQ(gain.op(i).argument.tag_name.field_name, names[i]);
    }

    Parsed picture(
        {"--export-picture-to=a.jpg", "--block-number=3,4", "--export-picture-to=b.jpg", "f.flac"});
    ASSERT_EQ(picture.options.ops.num_operations, 2u);
    // A --block-number applies to the --export-picture after it. The first export has none before
    // it and gets -1; the second gets 0, the index of the entry in options.args and not a block
    // number.
    EXPECT_EQ(picture.op(0).argument.export_picture.block_number_argument, -1);
    EXPECT_EQ(picture.op(1).argument.export_picture.block_number_argument, 0);
    const auto& numbers = picture.options.args.arguments[0].argument.block_number;
    ASSERT_EQ(numbers.num_entries, 2u);
    EXPECT_EQ(numbers.entries[0], 3u);
    EXPECT_EQ(numbers.entries[1], 4u);
}

TEST(FlacEditParseTest, BlockTypesAndApplicationIds) {
    // Both forms of application id end up as four raw bytes: abcd as typed, and 0x41424344 as 41
    // 42 43 44, which is ABCD, whatever the byte order of the machine. The three types share one
    // argument, so --data-format is the second one.
    Parsed parsed({"--list", "--block-type=APPLICATION:abcd,APPLICATION:0x41424344,PICTURE",
                   "--data-format=text", "f.flac"});
    ASSERT_EQ(parsed.result, 1);
    EXPECT_EQ(parsed.options.has_block_type, 1);
    EXPECT_EQ(parsed.options.has_except_block_type, 0);
    ASSERT_EQ(parsed.options.args.num_arguments, 2u);
    const auto& types = parsed.options.args.arguments[0].argument.block_type;
    ASSERT_EQ(types.num_entries, 3u);
    EXPECT_EQ(types.entries[0].type, FLAC__METADATA_TYPE_APPLICATION);
    EXPECT_EQ(types.entries[0].filter_application_by_id, 1);
    EXPECT_EQ(std::memcmp(types.entries[0].application_id, "abcd", 4), 0);
    EXPECT_EQ(std::memcmp(types.entries[1].application_id, "ABCD", 4), 0);
    EXPECT_EQ(types.entries[2].type, FLAC__METADATA_TYPE_PICTURE);
    EXPECT_EQ(types.entries[2].filter_application_by_id, 0);
    EXPECT_EQ(parsed.options.args.arguments[1].kind, FlacEditArgKind::DataFormat);
    EXPECT_EQ(parsed.options.args.arguments[1].argument.data_format.is_binary, 0);
}

TEST(FlacEditParseTest, ManyOperationsAndArgumentsGrowTheirArrays) {
    std::vector<std::string> args;
    // 260 set operations and the --list make 261, and the 60 block numbers fill the argument array
    // in the same run. The capacities 800 and 200 are exact values, so a change in how the arrays
    // grow shows up here.
    for (int i = 0; i < 260; i++) args.push_back("--set-tag=N" + std::to_string(i) + "=v");
    args.push_back("--list");  // makes the vector fail, but everything is still recorded
    for (int i = 0; i < 60; i++) args.push_back("--block-number=" + std::to_string(i));
    args.push_back("f.flac");
    Parsed parsed(args);
    EXPECT_EQ(parsed.result, 0);
    ASSERT_EQ(parsed.options.ops.num_operations, 261u);
    EXPECT_EQ(parsed.options.ops.capacity, 800u);
    EXPECT_STREQ(parsed.op(259).argument.set_tag.field, "N259=v");
    ASSERT_EQ(parsed.options.args.num_arguments, 60u);
    EXPECT_EQ(parsed.options.args.capacity, 200u);
    EXPECT_EQ(parsed.options.args.arguments[59].argument.block_number.entries[0], 59u);
}

TEST(FlacEditParseTest, ParsesInARowStartOverEachTime) {
    // The first vector stops in the middle of its arguments with an error; the next ones
    // must still be read from their first argument.
    Parsed first({"--set-channels=0", "--bogus", "--show-bps", "a.flac", "b.flac"});
    // getopt_long keeps its position in global variables, which outlive a parse. Without a reset
    // the second vector would be read from wherever the first one ended, and its --show-md5sum
    // could be missed.
    EXPECT_EQ(first.result, 0);
    Parsed second({"--show-md5sum", "c.flac"});
    ASSERT_EQ(second.result, 1);
    // Exactly one operation and one file: nothing from the first vector may carry over, neither
    // --show-bps nor a.flac and b.flac.
    ASSERT_EQ(second.options.ops.num_operations, 1u);
    EXPECT_EQ(second.op(0).kind, FlacEditOpKind::ShowMd5sum);
    ASSERT_EQ(second.options.num_files, 1u);
    EXPECT_STREQ(second.options.filenames[0], "c.flac");
    Parsed third({"d.flac", "--show-bps"});
    ASSERT_EQ(third.result, 1);
    EXPECT_EQ(third.op(0).kind, FlacEditOpKind::ShowBps);
    EXPECT_STREQ(third.options.filenames[0], "d.flac");
}
