/*
 * Keeps the stream that the editor's messages go to and prints the help and version texts. Both
 * help functions start from the same header and summary, and the full help adds the long body. The
 * stream is one pointer for the whole process: flacedit_run sets it before the parse and clears it
 * once the options are freed, and the help functions ask flacedit_messages() for it when they
 * print. Text the user asked for, meaning the full help without a message and the version, goes to
 * standard output and bypasses that stream.
 */
#include "JVTag/flacedit/FlacEditUsage.h"

#include <cstdarg>
#include <cstdio>

namespace {

// Borrowed, not owned: nothing here closes it. flacedit_run sets it back to null before closing
// its memory stream, so that a later message can't reach a closed stream.
FILE* messageStream = nullptr;

}  // namespace

// The fallback is chosen at call time, so printing outside a run needs no set-up. Fetch the stream
// for each use instead of keeping it, because one installed by a run is closed when that run ends.
FILE* flacedit_messages() {
    return messageStream ? messageStream : stderr;
}

// Swaps the pointer without flushing or closing the previous stream, which stays the business of
// whoever opened it.
void flacedit_set_messages(FILE* stream) {
    messageStream = stream;
}

namespace {

// Shared by the header and the version line, so those two can't disagree.
constexpr const char* kVersion = "1.1.3";

// Only the version line is formatted. The fixed texts go through fputs, where a percent sign would
// be printed as it stands.
void printHeader(FILE* out) {
    static const char kRule[] =
        "==============================================================================\n";
    std::fputs(kRule, out);
    std::fprintf(out, "metaflac - Command-line FLAC metadata editor version %s\n", kVersion);
    std::fputs(
        "Part of Jukovant's tag library: edits the metadata of FLAC files in-process,\n"
        "through libFLAC.\n",
        out);
    std::fputs(kRule, out);
}

// Descriptions start after 22 characters: --no-filename has 13 and is padded with 9 spaces. No
// blank line follows the last option, so flacedit_long_usage writes one before the long body.
void printSummary(FILE* out) {
    std::fputs("Usage:\n", out);
    std::fputs("  metaflac [options] [operations] FLACfile [FLACfile ...]\n", out);
    std::fputs("\n", out);
    std::fputs("Use metaflac to list, add, remove, or edit metadata in one or more FLAC files.\n",
               out);
    std::fputs("You may perform one major operation, or many shorthand operations at a time.\n",
               out);
    std::fputs("\n", out);
    std::fputs("Options:\n", out);
    std::fputs(
        "--preserve-modtime    Keep each file's modification time as it was, even\n"
        "                      though its metadata is rewritten.\n",
        out);
    std::fputs(
        "--with-filename       Start every output line with the file's name (the\n"
        "                      default when more than one file is named).\n",
        out);
    std::fputs("--no-filename         Never start output lines with the file's name.\n", out);
    std::fputs(
        "--no-utf8-convert     Take and print comment text as raw UTF-8 bytes, without\n"
        "                      converting from or to the local character set.\n",
        out);
    std::fputs(
        "--dont-use-padding    Never take room from a PADDING block or add padding when\n"
        "                      the metadata changes size; the file is rewritten instead.\n",
        out);
}

// Uses the summary's 22-character layout. --export-tags-to=FILE has 21 characters and still leaves
// room for a space, while --import-tags-from=FILE has 23 and so moves its description to the next
// line.
void printLongBody(FILE* out) {
    // Adjacent literals join into one string. The lone newline at its end is the blank line that
    // separates it from the major operations.
    static const char* const kShorthand =
        "Shorthand operations:\n"
        "--show-md5sum         Print the MD5 signature from the STREAMINFO block.\n"
        "--show-min-blocksize  Print the minimum block size from the STREAMINFO block.\n"
        "--show-max-blocksize  Print the maximum block size from the STREAMINFO block.\n"
        "--show-min-framesize  Print the minimum frame size from the STREAMINFO block.\n"
        "--show-max-framesize  Print the maximum frame size from the STREAMINFO block.\n"
        "--show-sample-rate    Print the sample rate from the STREAMINFO block.\n"
        "--show-channels       Print the number of channels from the STREAMINFO block.\n"
        "--show-bps            Print the bits per sample from the STREAMINFO block.\n"
        "--show-total-samples  Print the total number of samples from the STREAMINFO block.\n"
        "\n"
        "--show-vendor-tag     Print the vendor string of the VORBIS_COMMENT block.\n"
        "--show-tag=NAME       Print every comment whose field name is NAME (compared\n"
        "                      without regard to case).\n"
        "--remove-tag=NAME     Remove every comment whose field name is NAME.\n"
        "--remove-first-tag=NAME\n"
        "                      Remove the first comment whose field name is NAME.\n"
        "--remove-all-tags     Remove every comment; the vendor string stays.\n"
        "--set-tag=FIELD       Add a comment. FIELD is NAME=VALUE; a comment with the\n"
        "                      same name is kept beside the new one. The name holds\n"
        "                      printable ASCII characters other than '=' and '~'.\n"
        "--set-tag-from-file=FIELD\n"
        "                      Like --set-tag, but FIELD is NAME=FILENAME and the value is\n"
        "                      the whole contents of that file (below 1 MiB, no NUL bytes).\n"
        "--import-tags-from=FILE\n"
        "                      Add a comment for every NAME=VALUE line of FILE; every line\n"
        "                      must end with a newline. \"-\" reads standard input.\n"
        "--export-tags-to=FILE Write every comment as a NAME=VALUE line to FILE; \"-\"\n"
        "                      writes standard output.\n"
        "--import-cuesheet-from=FILE\n"
        "                      Read a cue sheet from FILE and store it in a CUESHEET block;\n"
        "                      seek points for its index points are added too unless\n"
        "                      --no-cued-seekpoints is given. One FLAC file only.\n"
        "--export-cuesheet-to=FILE\n"
        "                      Write the CUESHEET block as a cue sheet to FILE. One FLAC\n"
        "                      file only.\n"
        "--import-picture-from=SPECIFICATION\n"
        "                      Store a picture in a new PICTURE block. SPECIFICATION is\n"
        "                      TYPE|MIME-TYPE|DESCRIPTION|RESOLUTION|FILE.\n"
        "--export-picture-to=FILE\n"
        "                      Write the data of the first PICTURE block (or of the one\n"
        "                      named by --block-number) to FILE. One FLAC file only.\n"
        "--add-seekpoint=SPEC  Add seek points to the SEEKTABLE block: a sample number,\n"
        "                      X for a placeholder, #x for # evenly spaced points, or #s\n"
        "                      for a point every # seconds. May be given more than once.\n"
        "--add-replay-gain     Measure the ReplayGain of the files, taken as one album,\n"
        "                      and store it as comments.\n"
        "--remove-replay-gain  Remove the ReplayGain comments.\n"
        "--add-padding=LENGTH  Add a PADDING block of LENGTH bytes (below 2^24).\n"
        "--help                Print this text.\n"
        "--version             Print the version.\n"
        "\n";
    // The block types are listed in the order of their FLAC type numbers, from 0 for STREAMINFO to
    // 6 for PICTURE.
    static const char* const kMajor =
        "Major operations:\n"
        "--list                Print the metadata blocks. The modifiers --block-number,\n"
        "                      --block-type and --except-block-type choose the blocks;\n"
        "                      --application-data-format=hexdump|text chooses how\n"
        "                      APPLICATION data is shown.\n"
        "--remove              Remove the chosen blocks (never STREAMINFO).\n"
        "--remove-all          Remove every block but STREAMINFO.\n"
        "--merge-padding       Merge adjacent PADDING blocks.\n"
        "--sort-padding        Move every PADDING block to the end, merged into one.\n"
        "--append              Not implemented.\n"
        "\n"
        "Modifiers of the major operations:\n"
        "--block-number=#[,#...]\n"
        "                      Block numbers, counting STREAMINFO as 0.\n"
        "--block-type=TYPE[,TYPE...]\n"
        "--except-block-type=TYPE[,TYPE...]\n"
        "                      Block types: STREAMINFO, PADDING, APPLICATION, SEEKTABLE,\n"
        "                      VORBIS_COMMENT, CUESHEET, PICTURE; APPLICATION:ID names one\n"
        "                      application, ID being four characters or 0x and eight hex\n"
        "                      digits. The two may not be given together.\n"
        "--data-format=binary|text\n"
        "--from-file=FILE      Reserved for --append.\n";
    std::fputs(kShorthand, out);
    std::fputs(kMajor, out);
}

}  // namespace

// The message is a printf format, so text from the user belongs in an argument, where a percent
// sign can't be taken for a conversion. No newline is added after it: a message without one runs
// into the header's rule line. With a null message the variable arguments are not touched.
int flacedit_short_usage(const char* message, ...) {
    if (message) {
        va_list args;
        va_start(args, message);
        // This call uses up args; printing the message a second time would need a va_copy made
        // beforehand.
        std::vfprintf(flacedit_messages(), message, args);
        va_end(args);
    }
    printHeader(flacedit_messages());
    std::fputs("\n", flacedit_messages());
    std::fputs("This is the short help; for full help use 'metaflac --help'\n",
               flacedit_messages());
    std::fputs("\n", flacedit_messages());
    printSummary(flacedit_messages());
    return message ? 1 : 0;
}

int flacedit_long_usage(const char* message, ...) {
    // One choice covers the message and the help, which keeps them in order on a single stream.
    // During a run that collects messages, help caused by an error therefore ends up in the
    // caller's text, while requested help still appears on standard output.
    FILE* out = message ? flacedit_messages() : stdout;
    if (message) {
        va_list args;
        va_start(args, message);
        std::vfprintf(flacedit_messages(), message, args);
        va_end(args);
    }
    printHeader(out);
    std::fputs("\n", out);
    printSummary(out);
    std::fputs("\n", out);
    printLongBody(out);
    return message ? 1 : 0;
}

// Written to standard output even while a run collects messages, so the caller's string does not
// receive it.
void flacedit_show_version() {
    std::printf("metaflac %s\n", kVersion);
}
