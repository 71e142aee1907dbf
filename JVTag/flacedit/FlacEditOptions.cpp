/*
 * Turns a command line into an options record: a vector of operations in the order given, a vector
 * of arguments that qualify them, and plain switches. getopt_long matches each option to a table
 * row, the row's name picks a branch, and the branch checks the value and records it. A refused
 * value prints its reason and parsing goes on, so one run reports several mistakes; rules that
 * span options are tested once all are read. Both vectors move as they grow, so links between
 * entries are kept as indexes. The record must be initialised before parsing and freed afterwards,
 * also when parsing fails, because it owns copies of the texts.
 */
#include "JVTag/flacedit/FlacEditOptions.h"

#include <getopt.h>

#include <cerrno>
#include <climits>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>

#include "JVTag/flacedit/FlacEditOperations.h"
#include "JVTag/flacedit/FlacEditUsage.h"
#include "platform/HexDigit.h"

namespace {

// Each row gets its own return value (kOptionBase + row): glibc takes a prefix shared by rows
// with equal flag, has_arg and val for the first of them, so equal values would let an
// ambiguous prefix through.
constexpr int kOptionBase = 0x100;

// The row number must equal the entry's position in the table, since flacedit_parse_option uses it
// as an index to get the name back. Row 15, for example, returns 0x10F, and taking kOptionBase off
// gives 15 again.
#define FLACEDIT_FLAG(row, name) \
    { name, no_argument, nullptr, kOptionBase + (row) }
// Same numbering for options that need a value; getopt_long itself reports a missing one and
// returns '?'.
#define FLACEDIT_VALUE(row, name) \
    { name, required_argument, nullptr, kOptionBase + (row) }

// The names here are compared as text in flacedit_parse_option, so renaming a row means renaming
// its branch too. The all-null last row ends the table for getopt_long.
const option kLongOptions[] = {
    FLACEDIT_FLAG(0, "preserve-modtime"),
    FLACEDIT_FLAG(1, "with-filename"),
    FLACEDIT_FLAG(2, "no-filename"),
    FLACEDIT_FLAG(3, "no-utf8-convert"),
    FLACEDIT_FLAG(4, "dont-use-padding"),
    FLACEDIT_FLAG(5, "no-cued-seekpoints"),
    FLACEDIT_FLAG(6, "show-md5sum"),
    FLACEDIT_FLAG(7, "show-min-blocksize"),
    FLACEDIT_FLAG(8, "show-max-blocksize"),
    FLACEDIT_FLAG(9, "show-min-framesize"),
    FLACEDIT_FLAG(10, "show-max-framesize"),
    FLACEDIT_FLAG(11, "show-sample-rate"),
    FLACEDIT_FLAG(12, "show-channels"),
    FLACEDIT_FLAG(13, "show-bps"),
    FLACEDIT_FLAG(14, "show-total-samples"),
    FLACEDIT_VALUE(15, "set-md5sum"),
    FLACEDIT_VALUE(16, "set-min-blocksize"),
    FLACEDIT_VALUE(17, "set-max-blocksize"),
    FLACEDIT_VALUE(18, "set-min-framesize"),
    FLACEDIT_VALUE(19, "set-max-framesize"),
    FLACEDIT_VALUE(20, "set-sample-rate"),
    FLACEDIT_VALUE(21, "set-channels"),
    FLACEDIT_VALUE(22, "set-bps"),
    FLACEDIT_VALUE(23, "set-total-samples"),
    FLACEDIT_FLAG(24, "show-vendor-tag"),
    FLACEDIT_VALUE(25, "show-tag"),
    FLACEDIT_FLAG(26, "remove-all-tags"),
    FLACEDIT_VALUE(27, "remove-tag"),
    FLACEDIT_VALUE(28, "remove-first-tag"),
    FLACEDIT_VALUE(29, "set-tag"),
    FLACEDIT_VALUE(30, "set-tag-from-file"),
    FLACEDIT_VALUE(31, "import-tags-from"),
    FLACEDIT_VALUE(32, "export-tags-to"),
    FLACEDIT_VALUE(33, "import-cuesheet-from"),
    FLACEDIT_VALUE(34, "export-cuesheet-to"),
    FLACEDIT_VALUE(35, "import-picture-from"),
    FLACEDIT_VALUE(36, "export-picture-to"),
    FLACEDIT_VALUE(37, "add-seekpoint"),
    FLACEDIT_FLAG(38, "add-replay-gain"),
    FLACEDIT_FLAG(39, "remove-replay-gain"),
    FLACEDIT_VALUE(40, "add-padding"),
    FLACEDIT_FLAG(41, "help"),
    FLACEDIT_FLAG(42, "version"),
    FLACEDIT_FLAG(43, "list"),
    FLACEDIT_FLAG(44, "append"),
    FLACEDIT_FLAG(45, "remove"),
    FLACEDIT_FLAG(46, "remove-all"),
    FLACEDIT_FLAG(47, "merge-padding"),
    FLACEDIT_FLAG(48, "sort-padding"),
    FLACEDIT_VALUE(49, "block-number"),
    FLACEDIT_VALUE(50, "block-type"),
    FLACEDIT_VALUE(51, "except-block-type"),
    FLACEDIT_VALUE(52, "data-format"),
    FLACEDIT_VALUE(53, "application-data-format"),
    FLACEDIT_VALUE(54, "from-file"),
    {nullptr, 0, nullptr, 0},
};

#undef FLACEDIT_FLAG
#undef FLACEDIT_VALUE

// The closing null row is not an option, hence the minus one. flacedit_parse_options uses this as
// the upper bound of valid rows.
constexpr int kNumLongOptions = static_cast<int>(sizeof kLongOptions / sizeof kLongOptions[0]) - 1;
// Stops the build when a row is added or dropped without a look at the numbering. It checks the
// count, not that each row number matches its position.
static_assert(kNumLongOptions == 55);

// Vectors hold 50, then 200, then 800 entries, so ordinary command lines allocate once.
constexpr unsigned kInitialCapacity = 50;

// Both ends are allowed, for the minimum and the maximum block size alike.
constexpr unsigned kMinBlocksize = 16;
constexpr unsigned kMaxBlocksize = 65535;
// A width in bits, not a limit: values must stay below 2^24, so 16777215 is the largest accepted.
constexpr unsigned kFramesizeBits = 24;
// Zero channels is refused separately in parseStreaminfoValue.
constexpr unsigned kMaxChannels = 8;
constexpr unsigned kMinBps = 4;
constexpr unsigned kMaxBps = 32;
// 36 bits do not fit a 32-bit value, which is why the total is parsed and stored as 64 bits.
constexpr unsigned kTotalSamplesBits = 36;
// The length field in a FLAC metadata block header has 24 bits, so a longer padding block could
// not be written.
constexpr unsigned kPaddingLengthBits = 24;

// remove-replay-gain has no operation kind of its own; it becomes one RemoveTag operation for each
// name here.
const char* const kReplayGainTags[] = {
    "REPLAYGAIN_REFERENCE_LOUDNESS", "REPLAYGAIN_TRACK_GAIN", "REPLAYGAIN_TRACK_PEAK",
    "REPLAYGAIN_ALBUM_GAIN",         "REPLAYGAIN_ALBUM_PEAK",
};

// Makes room for one more entry: 50 at first, then four times as many; new room is zeroed.
template <typename T>
T* growForOneMore(T* array, unsigned count, unsigned* capacity) {
    if (count < *capacity)
        return array;
    const unsigned newCapacity = *capacity == 0 ? kInitialCapacity : *capacity * 4;
    // The first test catches a capacity whose multiplication wrapped round to something no larger,
    // the second a byte count that size_t cannot hold.
    if (newCapacity <= *capacity || newCapacity > SIZE_MAX / sizeof(T))
        flacedit_die("out of memory allocating space for option list");
    // The block may move, so a pointer to an entry from an earlier append is dead after the next
    // one. Code that must remember an entry keeps its index.
    T* grown = static_cast<T*>(std::realloc(static_cast<void*>(array), newCapacity * sizeof(T)));
    if (!grown)
        flacedit_die("out of memory allocating space for option list");
    // Clears only the new tail. Later code counts on this: add-seekpoint takes a null description
    // as "no points yet", and flacedit_free_options may meet an argument whose parsing failed
    // before its pointer was set.
    std::memset(static_cast<void*>(grown + *capacity), 0, (newCapacity - *capacity) * sizeof(T));
    *capacity = newCapacity;
    return grown;
}

// Adds an entry at the end and returns it with only the kind filled in; the caller sets the member
// of argument that belongs to that kind. The pointer holds until the next append.
FlacEditOperation* appendOperation(FlacEditOptions* options, FlacEditOpKind kind) {
    auto& ops = options->ops;
    ops.operations = growForOneMore(ops.operations, ops.num_operations, &ops.capacity);
    FlacEditOperation* op = &ops.operations[ops.num_operations++];
    op->kind = kind;
    // The two counters feed the test in flacedit_parse_options that a major operation stands
    // alone.
    if (flacedit_is_major_operation(kind)) {
        options->num_major_ops++;
    } else {
        options->num_shorthand_ops++;
    }
    return op;
}

// Works like appendOperation but touches no counter, so arguments such as block-number can
// accompany a major operation.
FlacEditArgument* appendArgument(FlacEditOptions* options, FlacEditArgKind kind) {
    auto& args = options->args;
    args.arguments = growForOneMore(args.arguments, args.num_arguments, &args.capacity);
    FlacEditArgument* arg = &args.arguments[args.num_arguments++];
    arg->kind = kind;
    return arg;
}

// Gives the index of the first entry of this kind, or -1. An index survives a later append, which
// a pointer would not.
int findOperation(const FlacEditOptions* options, FlacEditOpKind kind) {
    for (unsigned i = 0; i < options->ops.num_operations; i++) {
        if (options->ops.operations[i].kind == kind)
            return static_cast<int>(i);
    }
    return -1;
}

// With several arguments of one kind, the first on the command line is the one found.
int findArgument(const FlacEditOptions* options, FlacEditArgKind kind) {
    for (unsigned i = 0; i < options->args.num_arguments; i++) {
        if (options->args.arguments[i].kind == kind)
            return static_cast<int>(i);
    }
    return -1;
}

// Compares directly, so a negative char is simply no digit; the C library's isdigit must not be
// given one.
bool isDigit(char c) {
    return c >= '0' && c <= '9';
}

bool allDigits(const char* text) {
    // Without this an empty value would pass the loop below and be read as zero.
    if (!*text)
        return false;
    // Signs, spaces and decimal points end here, so "-1" and "+5" are both refused.
    for (; *text; text++) {
        if (!isDigit(*text))
            return false;
    }
    return true;
}

// Decimal digits only; a value beyond 64 bits is refused rather than wrapped around.
bool parseUint64(const char* text, FLAC__uint64* value) {
    if (!allDigits(text))
        return false;
    FLAC__uint64 result = 0;
    for (; *text; text++) {
        const unsigned digit = static_cast<unsigned>(*text - '0');
        // Tests before multiplying, as the product itself could wrap. With result
        // 1844674407370955161, digit 5 passes and gives exactly UINT64_MAX; for digit 6 the bound
        // drops to 1844674407370955160 and the value is refused.
        if (result > (UINT64_MAX - digit) / 10)
            return false;
        result = result * 10 + digit;
    }
    *value = result;
    return true;
}

// Values beyond 32 bits are refused too: every 32-bit field has a smaller limit.
bool parseUint32(const char* text, FLAC__uint32* value) {
    FLAC__uint64 wide = 0;
    // On failure the output is left untouched, so callers start it at zero and look at the
    // returned flag.
    if (!parseUint64(text, &wide) || wide > UINT32_MAX)
        return false;
    *value = static_cast<FLAC__uint32>(wide);
    return true;
}

bool parseMd5(const char* text, FLAC__byte md5[16]) {
    // Exactly two digits for each of the 16 bytes. Checking the length first also keeps the
    // indexing below inside the text.
    if (std::strlen(text) != 32)
        return false;
    for (unsigned i = 0; i < 16; i++) {
        const int high = hexDigitValue(text[2 * i]);
        const int low = hexDigitValue(text[2 * i + 1]);
        if (high < 0 || low < 0)
            return false;
        // The first digit of a pair is the high half: "a0" gives 10 * 16 + 0 = 160. When a later
        // pair is bad the bytes before it are already written, so the result counts only if the
        // function returns true.
        md5[i] = static_cast<FLAC__byte>(high * 16 + low);
    }
    return true;
}

// Refuses nothing but an empty text; the file is not opened or looked for here, and "-" passes
// like any other name. On success the caller owns the copy. Picture specifications go through here
// as well.
bool parseFileName(const char* text, char** fileName) {
    if (!*text)
        return false;
    *fileName = flacedit_strdup(text);
    return true;
}

// On failure no copy is made and violation points to a constant text, which must not be freed.
bool parseFieldName(const char* text, char** name, const char** violation) {
    if (!flacedit_field_name_is_legal(text, std::strlen(text))) {
        *violation = "field name contains invalid character";
        return false;
    }
    *name = flacedit_strdup(text);
    return true;
}

// Accepts a lone "X", digits alone, digits followed by 'x', and digits or dots followed by 's',
// for example "44100", "10x" and "9.5s".
bool checkSeekpointDescription(const char* text, const char** violation) {
    const size_t length = std::strlen(text);
    if (length == 0) {
        *violation = "specification is empty";
        return false;
    }
    // The ';' that add-seekpoint puts between points is not in this set, so one option value
    // cannot hold two points.
    if (std::strspn(text, "0123456789.Xsx") != length) {
        *violation = "specification contains invalid character";
        return false;
    }
    if (std::strcmp(text, "X") == 0)
        return true;
    const char last = text[length - 1];
    // Length of the part before the suffix: 5 for "44100", which has none, and 3 for "9.5s".
    const size_t body = isDigit(last) ? length : length - 1;
    // Dots are allowed only with the 's' suffix.
    const char* allowed = last == 's' ? "0123456789." : "0123456789";
    // strspn runs over the whole text and stops at the suffix at the latest, so it equals body
    // only when everything before the suffix is allowed. "9.5x" stops at 1 where body is 3 and is
    // refused; a bare "s" or "x" has body 0 and is refused too.
    if (body > 0 && (isDigit(last) || last == 's' || last == 'x') &&
        std::strspn(text, allowed) == body) {
        return true;
    }
    *violation = "garbled specification";
    return false;
}

// Leading digits, as the C library reads them; a length that does not fit is too long.
bool parsePaddingLength(const char* text, unsigned* length) {
    char* end = nullptr;
    // strtoll sets errno on overflow but does not clear it on success, so an old ERANGE would
    // otherwise refuse a good length.
    errno = 0;
    const long long value = std::strtoll(text, &end, 10);
    if (errno == ERANGE || value < 0 || value >= (1LL << kPaddingLengthBits))
        return false;
    *length = static_cast<unsigned>(value);
    return true;
}

// Counts the items of a comma-separated list, or 0 for an empty text.
unsigned countListItems(const char* text) {
    if (!*text)
        return 0;
    // One more than the number of commas. "1," therefore counts as two, and its empty second item
    // makes the item parsers refuse the list.
    unsigned count = 1;
    for (; *text; text++) {
        if (*text == ',')
            count++;
    }
    return count;
}

// Fills arg with the numbers of a list such as "0,3,5". Repeats are kept, and so is the order
// given.
bool parseBlockNumbers(const char* text, FlacEditArgument* arg) {
    const unsigned count = countListItems(text);
    if (count == 0)
        return false;
    auto* entries = static_cast<unsigned*>(std::calloc(count, sizeof(unsigned)));
    if (!entries)
        flacedit_die("out of memory allocating space for option list");
    // Handed to the argument before any item is read, so flacedit_free_options releases the array
    // even when a later item is bad.
    arg->argument.block_number.entries = entries;
    const char* item = text;
    for (unsigned i = 0; i < count; i++) {
        // Each item must start with a digit, which refuses empty items: "3,,5" fails at its
        // second, and "1," at the end of the text.
        if (!isDigit(*item))
            return false;
        FLAC__uint64 value = 0;
        while (isDigit(*item)) {
            value = value * 10 + static_cast<unsigned>(*item - '0');
            // The value was at most UINT_MAX before this digit, so ten times that plus nine still
            // fits 64 bits and the test after the sum is enough.
            if (value > UINT_MAX)
                return false;
            item++;
        }
        if (*item != ',' && *item != '\0')
            return false;
        entries[i] = static_cast<unsigned>(value);
        // Grows with each number stored, so after a failure the count covers only items that were
        // read.
        arg->argument.block_number.num_entries = i + 1;
        if (*item == ',')
            item++;
    }
    return true;
}

// Takes an ID as four raw characters or as "0x" and eight hex digits. "abcd" and "0x61626364" give
// the same four bytes. The length is passed in because the text may go on after the item.
bool parseApplicationId(const char* id, size_t length, FLAC__byte out[4]) {
    if (length == 4) {
        std::memcpy(out, id, 4);
        return true;
    }
    if (length == 10 && id[0] == '0' && id[1] == 'x') {
        FLAC__uint32 value = 0;
        for (size_t i = 2; i < 10; i++) {
            const int digit = hexDigitValue(id[i]);
            if (digit < 0)
                return false;
            // Eight digits of four bits fill the 32 bits exactly, so nothing overflows.
            value = value * 16 + static_cast<FLAC__uint32>(digit);
        }
        // Most significant byte first, so the bytes stand in the order the digits were typed,
        // whatever the byte order of the machine.
        out[0] = static_cast<FLAC__byte>(value >> 24);
        out[1] = static_cast<FLAC__byte>(value >> 16);
        out[2] = static_cast<FLAC__byte>(value >> 8);
        out[3] = static_cast<FLAC__byte>(value);
        return true;
    }
    return false;
}

bool parseBlockTypeItem(const char* item, size_t length, FlacEditBlockTypeEntry* entry) {
    static const struct {
        const char* name;
        FLAC__MetadataType type;
    } kTypes[] = {
        {"STREAMINFO", FLAC__METADATA_TYPE_STREAMINFO},
        {"PADDING", FLAC__METADATA_TYPE_PADDING},
        {"APPLICATION", FLAC__METADATA_TYPE_APPLICATION},
        {"SEEKTABLE", FLAC__METADATA_TYPE_SEEKTABLE},
        {"VORBIS_COMMENT", FLAC__METADATA_TYPE_VORBIS_COMMENT},
        {"CUESHEET", FLAC__METADATA_TYPE_CUESHEET},
        {"PICTURE", FLAC__METADATA_TYPE_PICTURE},
    };
    // The search is limited to this item; an unlimited one could find the colon of a later item in
    // the list.
    const char* colon = static_cast<const char*>(std::memchr(item, ':', length));
    const size_t nameLength = colon ? static_cast<size_t>(colon - item) : length;
    for (const auto& known : kTypes) {
        // Comparing lengths first keeps a shortened name such as "PAD" from matching PADDING.
        // Upper and lower case count as different.
        if (std::strlen(known.name) != nameLength || std::strncmp(known.name, item, nameLength))
            continue;
        entry->type = known.type;
        if (!colon)
            return true;
        // A colon is an error after any type but APPLICATION, the one block type that carries an
        // ID.
        if (known.type != FLAC__METADATA_TYPE_APPLICATION)
            return false;
        // For "APPLICATION:abcd" the name takes 11 of 16 characters, which leaves 4 for the ID.
        // "APPLICATION:" leaves 0 and is refused.
        entry->filter_application_by_id = 1;
        return parseApplicationId(colon + 1, length - nameLength - 1, entry->application_id);
    }
    return false;
}

bool parseBlockTypes(const char* text, FlacEditArgument* arg) {
    const unsigned count = countListItems(text);
    if (count == 0)
        return false;
    auto* entries =
        static_cast<FlacEditBlockTypeEntry*>(std::calloc(count, sizeof(FlacEditBlockTypeEntry)));
    if (!entries)
        flacedit_die("out of memory allocating space for option list");
    // Attached with its full count before parsing. If an item is refused, the entries after it are
    // still zero from calloc, and they hold no pointers, so freeing the array is all the cleanup
    // needed.
    arg->argument.block_type.entries = entries;
    arg->argument.block_type.num_entries = count;
    const char* item = text;
    for (unsigned i = 0; i < count; i++) {
        // strcspn stops at the comma or at the end of the text, so the last item needs no special
        // case.
        const size_t length = std::strcspn(item, ",");
        if (!parseBlockTypeItem(item, length, &entries[i]))
            return false;
        // Steps over the comma only when there is one, so the last item ends on the terminator and
        // not beyond it. In "PADDING,SEEKTABLE" the first step is 7 + 1.
        item += length + (item[length] == ',' ? 1 : 0);
    }
    return true;
}

// Only a warning: the operation has been recorded by then, and the option still counts as
// accepted.
void undocumentedWarning(const char* name) {
    std::fprintf(flacedit_messages(),
                 "WARNING: undocmented option --%s should be used with caution,\n"
                 "         only for repairing a damaged STREAMINFO block\n",
                 name);
}

// A whole-text comparison is enough even for abbreviated options, because the name tested comes
// from the table and not from the command line.
bool is(const char* name, const char* tableName) {
    return std::strcmp(name, tableName) == 0;
}

// One row for each option that takes no value and does nothing but append an operation.
struct NamedKind {
    const char* name;
    FlacEditOpKind kind;
};

// A STREAMINFO set operation with a 32-bit value: its range check and message.
bool parseStreaminfoValue(const char* name, const char* value, FlacEditOptions* options) {
    FLAC__uint32 number = 0;
    // Not tested alone: each branch joins it with its range, so "abc" and a number out of range
    // get the same message, which names the limits.
    const bool numberOk = parseUint32(value, &number);
    FlacEditOpKind kind;
    bool ok = false;
    if (is(name, "set-min-blocksize") || is(name, "set-max-blocksize")) {
        kind = is(name, "set-min-blocksize") ? FlacEditOpKind::SetMinBlocksize
                                             : FlacEditOpKind::SetMaxBlocksize;
        ok = numberOk && number >= kMinBlocksize && number <= kMaxBlocksize;
        if (!ok)
            std::fprintf(flacedit_messages(), "ERROR (--%s): value must be >= %u and <= %u\n", name,
                         kMinBlocksize, kMaxBlocksize);
    } else if (is(name, "set-min-framesize") || is(name, "set-max-framesize")) {
        kind = is(name, "set-min-framesize") ? FlacEditOpKind::SetMinFramesize
                                             : FlacEditOpKind::SetMaxFramesize;
        // Zero is accepted here, unlike for the block sizes.
        ok = numberOk && number < (1u << kFramesizeBits);
        if (!ok)
            std::fprintf(flacedit_messages(),
                         "ERROR (--%s): value must be a %u-bit unsigned integer\n", name,
                         kFramesizeBits);
    } else if (is(name, "set-sample-rate")) {
        kind = FlacEditOpKind::SetSampleRate;
        // libFLAC decides which rates are valid.
        ok = numberOk && FLAC__format_sample_rate_is_valid(number);
        if (!ok)
            std::fprintf(flacedit_messages(), "ERROR (--%s): invalid sample rate\n", name);
    } else if (is(name, "set-channels")) {
        kind = FlacEditOpKind::SetChannels;
        ok = numberOk && number > 0 && number <= kMaxChannels;
        if (!ok)
            std::fprintf(flacedit_messages(), "ERROR (--%s): value must be > 0 and <= %u\n", name,
                         kMaxChannels);
    } else {
        // Stands for set-bps by elimination, so a new name added to the caller's condition needs
        // its own branch above.
        kind = FlacEditOpKind::SetBps;
        ok = numberOk && number >= kMinBps && number <= kMaxBps;
        if (!ok)
            std::fprintf(flacedit_messages(), "ERROR (--%s): value must be >= %u and <= %u\n", name,
                         kMinBps, kMaxBps);
    }
    // The branch has already printed why, and nothing was appended.
    if (!ok)
        return false;
    appendOperation(options, kind)->argument.value32 = number;
    undocumentedWarning(name);
    return true;
}

// Returns false without a message when the name is not in its list, so the caller can go on to its
// other branches. Despite its name the list also holds remove-all-tags and add-replay-gain.
bool parseShowOrMajor(const char* name, FlacEditOptions* options) {
    static const NamedKind kSimple[] = {
        {"show-md5sum", FlacEditOpKind::ShowMd5sum},
        {"show-min-blocksize", FlacEditOpKind::ShowMinBlocksize},
        {"show-max-blocksize", FlacEditOpKind::ShowMaxBlocksize},
        {"show-min-framesize", FlacEditOpKind::ShowMinFramesize},
        {"show-max-framesize", FlacEditOpKind::ShowMaxFramesize},
        {"show-sample-rate", FlacEditOpKind::ShowSampleRate},
        {"show-channels", FlacEditOpKind::ShowChannels},
        {"show-bps", FlacEditOpKind::ShowBps},
        {"show-total-samples", FlacEditOpKind::ShowTotalSamples},
        {"show-vendor-tag", FlacEditOpKind::ShowVendorTag},
        {"remove-all-tags", FlacEditOpKind::RemoveAllTags},
        {"add-replay-gain", FlacEditOpKind::AddReplayGain},
        {"list", FlacEditOpKind::List},
        {"append", FlacEditOpKind::Append},
        {"remove", FlacEditOpKind::Remove},
        {"remove-all", FlacEditOpKind::RemoveAll},
        {"merge-padding", FlacEditOpKind::MergePadding},
        {"sort-padding", FlacEditOpKind::SortPadding},
    };
    for (const auto& simple : kSimple) {
        if (is(name, simple.name)) {
            appendOperation(options, simple.kind);
            return true;
        }
    }
    return false;
}

// Records one recognised option (its table row and value); false after printing why the
// value is refused.
bool flacedit_parse_option(int row, const char* value, FlacEditOptions* options) {
    // Taken from the table, so an abbreviation such as "--show-md5" arrives here under its full
    // name.
    const char* name = kLongOptions[row].name;
    const char* violation = nullptr;

    if (is(name, "preserve-modtime")) {
        options->preserve_modtime = 1;
    } else if (is(name, "with-filename")) {
        // A definite 1 or 0 replaces the starting value 2, and the file count then no longer
        // decides. If both options are given, the later one wins.
        options->prefix_with_filename = 1;
    } else if (is(name, "no-filename")) {
        options->prefix_with_filename = 0;
    } else if (is(name, "no-utf8-convert")) {
        options->utf8_convert = 0;
    } else if (is(name, "dont-use-padding")) {
        options->use_padding = 0;
    } else if (is(name, "no-cued-seekpoints")) {
        options->cued_seekpoints = 0;
    } else if (parseShowOrMajor(name, options)) {
        // recorded
    } else if (is(name, "set-md5sum")) {
        // Parsed into a local array first, so a bad sum leaves no operation behind.
        FLAC__byte md5[16];
        if (!parseMd5(value, md5)) {
            std::fprintf(flacedit_messages(), "ERROR (--%s): bad MD5 sum\n", name);
            return false;
        }
        std::memcpy(appendOperation(options, FlacEditOpKind::SetMd5sum)->argument.md5, md5, 16);
        undocumentedWarning(name);
    } else if (is(name, "set-min-blocksize") || is(name, "set-max-blocksize") ||
               is(name, "set-min-framesize") || is(name, "set-max-framesize") ||
               is(name, "set-sample-rate") || is(name, "set-channels") || is(name, "set-bps")) {
        return parseStreaminfoValue(name, value, options);
    } else if (is(name, "set-total-samples")) {
        FLAC__uint64 number = 0;
        // Accepts up to 2^36 - 1 = 68719476735.
        if (!parseUint64(value, &number) || number >= (FLAC__uint64{1} << kTotalSamplesBits)) {
            std::fprintf(flacedit_messages(),
                         "ERROR (--%s): value must be a %u-bit unsigned integer\n", name,
                         kTotalSamplesBits);
            return false;
        }
        appendOperation(options, FlacEditOpKind::SetTotalSamples)->argument.value64 = number;
        undocumentedWarning(name);
    } else if (is(name, "show-tag") || is(name, "remove-tag") || is(name, "remove-first-tag")) {
        char* fieldName = nullptr;
        if (!parseFieldName(value, &fieldName, &violation)) {
            std::fprintf(flacedit_messages(),
                         "ERROR (--%s): malformed vorbis comment field name \"%s\",\n       %s\n",
                         name, value, violation);
            return false;
        }
        const FlacEditOpKind kind = is(name, "show-tag")     ? FlacEditOpKind::ShowTag
                                    : is(name, "remove-tag") ? FlacEditOpKind::RemoveTag
                                                             : FlacEditOpKind::RemoveFirstTag;
        // The copy now belongs to the operation, and flacedit_free_options releases it.
        appendOperation(options, kind)->argument.tag_name.field_name = fieldName;
    } else if (is(name, "set-tag") || is(name, "set-tag-from-file")) {
        // Starts with null texts; on success all three are allocated, and the assignment below
        // hands them to the operation together.
        FlacEditSetTagArg tag{};
        if (!flacedit_parse_comment_field(value, &tag.field, &tag.field_name, &tag.field_value,
                                          &tag.field_value_length, &violation)) {
            std::fprintf(flacedit_messages(),
                         "ERROR (--%s): malformed vorbis comment field \"%s\",\n       %s\n", name,
                         value, violation);
            return false;
        }
        // With set-tag-from-file the text after '=' is recorded unread, and this flag marks it as
        // coming from a file.
        tag.value_from_file = is(name, "set-tag-from-file") ? 1 : 0;
        appendOperation(options, FlacEditOpKind::SetTag)->argument.set_tag = tag;
    } else if (is(name, "import-tags-from") || is(name, "export-tags-to") ||
               is(name, "export-cuesheet-to")) {
        char* fileName = nullptr;
        if (!parseFileName(value, &fileName)) {
            std::fprintf(flacedit_messages(), "ERROR (--%s): missing filename\n", name);
            return false;
        }
        const FlacEditOpKind kind = is(name, "import-tags-from") ? FlacEditOpKind::ImportTagsFrom
                                    : is(name, "export-tags-to") ? FlacEditOpKind::ExportTagsTo
                                                                 : FlacEditOpKind::ExportCuesheetTo;
        appendOperation(options, kind)->argument.file.file_name = fileName;
    } else if (is(name, "import-cuesheet-from")) {
        // A second import is refused because the link to the seek-point operation, made at the end
        // of flacedit_parse_options, is set on the first import found.
        if (findOperation(options, FlacEditOpKind::ImportCuesheetFrom) >= 0) {
            std::fprintf(flacedit_messages(), "ERROR (--%s): may be specified only once\n", name);
            return false;
        }
        char* fileName = nullptr;
        if (!parseFileName(value, &fileName)) {
            std::fprintf(flacedit_messages(), "ERROR (--%s): missing filename\n", name);
            return false;
        }
        FlacEditOperation* op = appendOperation(options, FlacEditOpKind::ImportCuesheetFrom);
        op->argument.import_cuesheet.file_name = fileName;
        // Means "no seek-point operation linked". The zero that new entries start with would not
        // do, since 0 is a valid index.
        op->argument.import_cuesheet.add_seekpoint_operation = -1;
    } else if (is(name, "import-picture-from")) {
        // Only checked for being empty; what the specification says is not examined here.
        char* description = nullptr;
        if (!parseFileName(value, &description)) {
            std::fprintf(flacedit_messages(), "ERROR (--%s): missing specification\n", name);
            return false;
        }
        appendOperation(options, FlacEditOpKind::ImportPictureFrom)
            ->argument.import_picture.description = description;
    } else if (is(name, "export-picture-to")) {
        char* fileName = nullptr;
        if (!parseFileName(value, &fileName)) {
            std::fprintf(flacedit_messages(), "ERROR (--%s): missing filename\n", name);
            return false;
        }
        // Sees only a block-number given before this option, since later ones are not in the
        // vector yet; -1 when there is none.
        const int link = findArgument(options, FlacEditArgKind::BlockNumber);
        FlacEditOperation* op = appendOperation(options, FlacEditOpKind::ExportPictureTo);
        op->argument.export_picture.file_name = fileName;
        op->argument.export_picture.block_number_argument = link;
    } else if (is(name, "add-seekpoint")) {
        if (!checkSeekpointDescription(value, &violation)) {
            std::fprintf(flacedit_messages(),
                         "ERROR (--%s): malformed seekpoint specification \"%s\",\n       %s\n",
                         name, value, violation);
            return false;
        }
        // All add-seekpoint options share one operation, at the place of the first, whose
        // description collects every point.
        const int found = findOperation(options, FlacEditOpKind::AddSeekpoint);
        FlacEditOperation* op = found >= 0 ? &options->ops.operations[found]
                                           : appendOperation(options, FlacEditOpKind::AddSeekpoint);
        // A reference into the operation itself. It stays valid because nothing is appended to the
        // vector until points is set below.
        char*& points = op->argument.add_seekpoint.description;
        // A newly appended operation has a null description, and realloc then simply allocates.
        const size_t oldLength = points ? std::strlen(points) : 0;
        const size_t addLength = std::strlen(value);
        // Two extra bytes, for the ';' and the terminator. "10x" followed by "5s" turns "10x;"
        // into "10x;5s;": 4 + 2 + 2 = 8 bytes.
        char* joined = static_cast<char*>(std::realloc(points, oldLength + addLength + 2));
        if (!joined)
            flacedit_die("out of memory allocating space for option list");
        // Overwrites the old terminator, so the points follow each other directly.
        std::memcpy(joined + oldLength, value, addLength);
        joined[oldLength + addLength] = ';';
        joined[oldLength + addLength + 1] = '\0';
        points = joined;
    } else if (is(name, "remove-replay-gain")) {
        // Every operation gets its own copy of the name, because each is freed separately.
        for (const char* tag : kReplayGainTags) {
            appendOperation(options, FlacEditOpKind::RemoveTag)->argument.tag_name.field_name =
                flacedit_strdup(tag);
        }
    } else if (is(name, "add-padding")) {
        unsigned length = 0;
        if (!parsePaddingLength(value, &length)) {
            std::fprintf(flacedit_messages(),
                         "ERROR (--%s): illegal length \"%s\", length must be >= 0 and < 2^%u\n",
                         name, value, kPaddingLengthBits);
            return false;
        }
        appendOperation(options, FlacEditOpKind::AddPadding)->argument.padding_length = length;
    } else if (is(name, "help")) {
        // Only sets a switch; flacedit_parse_options then accepts a command line without files.
        options->show_long_help = 1;
    } else if (is(name, "version")) {
        options->show_version = 1;
    } else if (is(name, "block-number")) {
        // The argument is appended before its value is parsed and stays in the vector after a
        // failure, which also makes the whole parse fail.
        if (!parseBlockNumbers(value, appendArgument(options, FlacEditArgKind::BlockNumber))) {
            std::fprintf(flacedit_messages(),
                         "ERROR: malformed block number specification \"%s\"\n", value);
            return false;
        }
    } else if (is(name, "block-type") || is(name, "except-block-type")) {
        // The two options differ only in the kind recorded and the switch set; the switches let
        // flacedit_parse_options refuse using both. Repeating one of them is allowed and adds
        // another argument.
        const bool except = is(name, "except-block-type");
        FlacEditArgument* arg = appendArgument(
            options, except ? FlacEditArgKind::ExceptBlockType : FlacEditArgKind::BlockType);
        if (!parseBlockTypes(value, arg)) {
            std::fprintf(flacedit_messages(),
                         "ERROR (--%s): malformed block type specification \"%s\"\n", name, value);
            return false;
        }
        (except ? options->has_except_block_type : options->has_block_type) = 1;
    } else if (is(name, "data-format")) {
        if (!is(value, "binary") && !is(value, "text")) {
            std::fprintf(flacedit_messages(), "ERROR (--%s): illegal data format \"%s\"\n", name,
                         value);
            return false;
        }
        appendArgument(options, FlacEditArgKind::DataFormat)->argument.data_format.is_binary =
            is(value, "binary") ? 1 : 0;
    } else if (is(name, "application-data-format")) {
        if (!is(value, "hexdump") && !is(value, "text")) {
            std::fprintf(flacedit_messages(),
                         "ERROR (--%s): illegal application data format \"%s\"\n", name, value);
            return false;
        }
        // Kept as a switch and not as an argument, so when the option is repeated the last value
        // counts.
        options->application_data_format_is_hexdump = is(value, "hexdump") ? 1 : 0;
    } else if (is(name, "from-file")) {
        appendArgument(options, FlacEditArgKind::FromFile)->argument.from_file.file_name =
            flacedit_strdup(value);
    } else {
        // Every row of the present table has a branch above. A row added without one would end
        // here and count as an error with no message of its own.
        return false;
    }
    return true;
}

}  // namespace

// Relies on the order of the enumeration: List and whatever follows it are major, so a new
// shorthand kind must be placed before List.
bool flacedit_is_major_operation(FlacEditOpKind kind) {
    return kind >= FlacEditOpKind::List;
}

void flacedit_init_options(FlacEditOptions* options) {
    // Gives empty vectors with null pointers and zero capacity, which growForOneMore needs for its
    // first allocation. Nothing is freed, so a record already in use must go through
    // flacedit_free_options first.
    std::memset(static_cast<void*>(options), 0, sizeof *options);
    options->preserve_modtime = 0;
    // Neither yes nor no yet: flacedit_parse_options decides once it knows how many files there
    // are.
    options->prefix_with_filename = 2;
    options->utf8_convert = 1;
    options->use_padding = 1;
    options->cued_seekpoints = 1;
    options->show_long_help = 0;
    options->show_version = 0;
    options->application_data_format_is_hexdump = 0;
}

// Returns 1 when the command line is usable, else 0. It frees nothing on failure, so the caller
// releases the record in both cases.
int flacedit_parse_options(int argc, char* argv[], FlacEditOptions* options) {
    bool hadError = false;
    int row = 0;
    int result;
    // The empty string means there are no one-letter options. getopt_long keeps its position in
    // the global optind, which is not reset here, so a second call in the same process would not
    // start from the beginning.
    while ((result = getopt_long(argc, argv, "", kLongOptions, &row)) != -1) {
        if (result >= kOptionBase && result < kOptionBase + kNumLongOptions) {
            // optarg is null for options without a value; the empty text lets every branch treat
            // value as a string.
            if (!flacedit_parse_option(result - kOptionBase, optarg ? optarg : "", options))
                hadError = true;
        } else {
            hadError = true;  // '?' or ':': unknown, ambiguous, or a missing or surplus value
        }
    }

    // When getopt_long is done, the file names are the arguments from optind on.
    const int remaining = optind < argc ? argc - optind : 0;
    // With two or more files the output lines need the name to tell them apart; with one they do
    // not.
    if (options->prefix_with_filename == 2)
        options->prefix_with_filename = remaining > 1 ? 1 : 0;

    // Help and version can be shown without any file.
    if (remaining == 0 && !options->show_long_help && !options->show_version) {
        std::fprintf(flacedit_messages(), "ERROR: you must specify at least one FLAC file;\n");
        std::fprintf(flacedit_messages(), "       metaflac cannot be used as a pipe\n");
        hadError = true;
    }

    if (remaining > 0) {
        // The names are copied even after an error, so the checks on the number of files below
        // still run and report.
        options->num_files = static_cast<unsigned>(remaining);
        options->filenames = static_cast<char**>(std::calloc(options->num_files, sizeof(char*)));
        if (!options->filenames)
            flacedit_die("out of memory allocating space for file names list");
        for (int i = 0; i < remaining; i++)
            options->filenames[i] = flacedit_strdup(argv[optind + i]);
    }

    // A major operation must be the only operation. List with append counts two majors; list with
    // show-md5sum counts one of each and gets the second message.
    if (options->num_major_ops > 0) {
        if (options->num_major_ops > 1) {
            std::fprintf(flacedit_messages(),
                         "ERROR: you may only specify one major operation at a time\n");
            hadError = true;
        } else if (options->num_shorthand_ops > 0) {
            std::fprintf(flacedit_messages(),
                         "ERROR: you may not mix shorthand and major operations\n");
            hadError = true;
        }
    }

    // The cue sheet and picture options name one outside file, which several FLAC files would have
    // to share: each export would go to the same place.
    if (options->num_files > 1) {
        if (findOperation(options, FlacEditOpKind::ImportCuesheetFrom) >= 0) {
            std::fprintf(flacedit_messages(),
                         "ERROR: you may only specify one FLAC file when using "
                         "'--import-cuesheet-from'\n");
            hadError = true;
        }
        if (findOperation(options, FlacEditOpKind::ExportCuesheetTo) >= 0) {
            std::fprintf(flacedit_messages(),
                         "ERROR: you may only specify one FLAC file when using "
                         "'--export-cuesheet-to'\n");
            hadError = true;
        }
        if (findOperation(options, FlacEditOpKind::ExportPictureTo) >= 0) {
            std::fprintf(flacedit_messages(),
                         "ERROR: you may only specify one FLAC file when using "
                         "'--export-picture-to'\n");
            hadError = true;
        }
        // Standard input can be read through only once, so a second FLAC file would find nothing
        // left; a named file can be opened again. All operations are searched because
        // import-tags-from may be repeated and findOperation would show only the first. One
        // message is enough, hence the break.
        for (unsigned i = 0; i < options->ops.num_operations; i++) {
            const FlacEditOperation& op = options->ops.operations[i];
            if (op.kind == FlacEditOpKind::ImportTagsFrom &&
                std::strcmp(op.argument.file.file_name, "-") == 0) {
                std::fprintf(flacedit_messages(),
                             "ERROR: you may only specify one FLAC file when using "
                             "'--import-tags-from=-'\n");
                hadError = true;
                break;
            }
        }
    }

    if (options->has_block_type && options->has_except_block_type) {
        std::fprintf(flacedit_messages(),
                     "ERROR: you may not specify both '--block-type' and '--except-block-type'\n");
        hadError = true;
    }

    // Usage is printed once, after all the messages, rather than for each mistake.
    if (hadError)
        flacedit_short_usage(nullptr);

    // Links the import to the seek-point operation, so the points of the cue sheet's tracks can be
    // added to that description. It comes after the checks on the counters, which an operation
    // added here can no longer upset.
    const int cuesheet = findOperation(options, FlacEditOpKind::ImportCuesheetFrom);
    if (options->cued_seekpoints && cuesheet >= 0) {
        int seekpoint = findOperation(options, FlacEditOpKind::AddSeekpoint);
        if (seekpoint < 0) {
            appendOperation(options, FlacEditOpKind::AddSeekpoint)
                ->argument.add_seekpoint.description = flacedit_strdup("");
            // The new operation is the last in the vector. Its index is taken after the append,
            // and the import is looked up again by index below, because the append may have moved
            // both.
            seekpoint = static_cast<int>(options->ops.num_operations - 1);
        }
        options->ops.operations[cuesheet].argument.import_cuesheet.add_seekpoint_operation =
            seekpoint;
    }

    return hadError ? 0 : 1;
}

// Releases everything the record owns and leaves its vectors and file list empty, so a second call
// does nothing. Counters and switches keep their values; call flacedit_init_options before using
// the record again.
void flacedit_free_options(FlacEditOptions* options) {
    for (unsigned i = 0; i < options->ops.num_operations; i++) {
        FlacEditOperation& op = options->ops.operations[i];
        // The kind tells which member of argument is in use. A new kind that owns a text needs a
        // case here, or the text leaks.
        switch (op.kind) {
            case FlacEditOpKind::ShowTag:
            case FlacEditOpKind::RemoveTag:
            case FlacEditOpKind::RemoveFirstTag:
                std::free(op.argument.tag_name.field_name);
                break;
            case FlacEditOpKind::SetTag:
                std::free(op.argument.set_tag.field);
                std::free(op.argument.set_tag.field_name);
                std::free(op.argument.set_tag.field_value);
                break;
            case FlacEditOpKind::ImportTagsFrom:
            case FlacEditOpKind::ExportTagsTo:
            case FlacEditOpKind::ExportCuesheetTo:
                std::free(op.argument.file.file_name);
                break;
            case FlacEditOpKind::ImportCuesheetFrom:
                std::free(op.argument.import_cuesheet.file_name);
                break;
            case FlacEditOpKind::ImportPictureFrom:
                std::free(op.argument.import_picture.description);
                break;
            case FlacEditOpKind::ExportPictureTo:
                std::free(op.argument.export_picture.file_name);
                break;
            case FlacEditOpKind::AddSeekpoint:
                std::free(op.argument.add_seekpoint.description);
                break;
            // The remaining kinds hold numbers, an MD5 sum or nothing, so there is nothing to
            // free.
            default:
                break;
        }
    }
    std::free(options->ops.operations);
    options->ops.operations = nullptr;
    options->ops.num_operations = options->ops.capacity = 0;

    for (unsigned i = 0; i < options->args.num_arguments; i++) {
        FlacEditArgument& arg = options->args.arguments[i];
        switch (arg.kind) {
            case FlacEditArgKind::BlockNumber:
                // Null when the list was refused before its array was allocated; free accepts
                // that.
                std::free(arg.argument.block_number.entries);
                break;
            case FlacEditArgKind::BlockType:
            case FlacEditArgKind::ExceptBlockType:
                std::free(arg.argument.block_type.entries);
                break;
            case FlacEditArgKind::FromFile:
                std::free(arg.argument.from_file.file_name);
                break;
            // DataFormat stores only a number.
            default:
                break;
        }
    }
    std::free(options->args.arguments);
    options->args.arguments = nullptr;
    options->args.num_arguments = options->args.capacity = 0;

    // Each name is a copy of its own, not a pointer into argv, so it is freed before the array
    // that holds it.
    for (unsigned i = 0; i < options->num_files; i++) std::free(options->filenames[i]);
    std::free(options->filenames);
    options->filenames = nullptr;
    options->num_files = 0;
}
