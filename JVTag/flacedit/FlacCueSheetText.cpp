/*
 * Converts between cue sheet text and a FLAC CUESHEET metadata block, in both directions. Reading
 * feeds the text line by line to a parser that checks each command against the state left by
 * earlier ones and collects tracks and indexes. Only when the whole text has passed is a libFLAC
 * block built from them, with a lead-out track added at the end. Writing walks a block and prints
 * the same commands, keeping the lead-in and lead-out in REM lines that the parser understands.
 * CD-DA mode tightens many of the rules and decides how offsets are written.
 */
#include "JVTag/flacedit/FlacCueSheetText.h"

#include <FLAC/metadata.h>
#include <strings.h>

#include <cinttypes>
#include <cstring>
#include <string>
#include <vector>

namespace {

// Room for fgets to store 4095 characters and the terminator; a line that fills it without
// reaching its newline is refused.
constexpr size_t kLineBuffer = 4096;
// 44100 samples a second divided by 75 frames a second. Text times are converted with this factor
// whatever the stream's real sample rate is.
constexpr unsigned kSamplesPerCdFrame = 588;
// Two seconds of CD audio: 150 frames of 588 samples. Used for CD-DA when no REM line gives a
// lead-in.
constexpr FLAC__uint64 kCdLeadIn = 88200;
// With the terminator this exactly fills the 129-byte catalog field of libFLAC's cue sheet struct,
// so buildBlock can copy without a further check.
constexpr unsigned kMaxCatalog = 128;

// A numbered item of a cue sheet line.
struct Cursor {
    // Points into the caller's NUL-terminated line and moves forward as tokens are taken, so
    // successive calls on one cursor read successive words.
    const char* p;
};

const char* const kBlanks = " \t\r\n";

// The next token, or empty at the end of the line.
std::string nextToken(Cursor& c) {
    // Neither scan passes the terminator, so calling again at the end of the line keeps returning
    // an empty token. Callers use that to detect a missing argument.
    c.p += std::strspn(c.p, kBlanks);
    const size_t n = std::strcspn(c.p, kBlanks);
    std::string token(c.p, n);
    c.p += n;
    return token;
}

// The next token, which may be written in double quotes (the quotes are not part of it).
std::string nextQuotableToken(Cursor& c) {
    c.p += std::strspn(c.p, kBlanks);
    if (*c.p != '"')
        return nextToken(c);
    // Blanks inside the quotes are kept and there is no escape character: the next quote ends the
    // token.
    const char* begin = ++c.p;
    const char* end = std::strchr(begin, '"');
    if (!end)
        end = begin + std::strlen(begin);
    std::string token(begin, static_cast<size_t>(end - begin));
    // Steps over the closing quote, but stays on the terminator when there was none, so the next
    // scan cannot run beyond the line.
    c.p = *end ? end + 1 : end;
    return token;
}

// Accepts plain decimal digits only, with no sign or blanks, and leaves *value untouched on
// failure. Leading zeros are fine.
bool parseDigits(const std::string& s, FLAC__uint64* value) {
    if (s.empty())
        return false;
    FLAC__uint64 v = 0;
    for (const char ch : s) {
        if (ch < '0' || ch > '9')
            return false;
        const unsigned d = static_cast<unsigned>(ch - '0');
        // Tests before multiplying, because unsigned overflow would wrap silently. With v at
        // 1844674407370955161 a next digit of 5 gives exactly UINT64_MAX and passes, while 6 is
        // refused.
        if (v > (UINT64_MAX - d) / 10)
            return false;
        v = v * 10 + d;
    }
    *value = v;
    return true;
}

// MM:SS:FF as a sample offset: minutes any number of digits, seconds below 60 and frames
// below 75 in one or two digits each.
bool parseCueTime(const std::string& s, FLAC__uint64* samples) {
    const size_t c1 = s.find(':');
    const size_t c2 = c1 == std::string::npos ? c1 : s.find(':', c1 + 1);
    if (c2 == std::string::npos)
        return false;
    const std::string mm = s.substr(0, c1), ss = s.substr(c1 + 1, c2 - c1 - 1),
                      ff = s.substr(c2 + 1);
    FLAC__uint64 m, sec, fr;
    // The order matters: sec and fr are compared only after parseDigits has set them. An empty
    // part fails in parseDigits, and a third colon leaves a non-digit in ff. As an example,
    // 01:02:03 is (62 * 75 + 3) * 588 = 2735964 samples.
    if (ss.size() > 2 || ff.size() > 2 || !parseDigits(mm, &m) || !parseDigits(ss, &sec) ||
        !parseDigits(ff, &fr) || sec >= 60 || fr >= 75)
        return false;
    // Keeps (MM * 60 + SS) * 75 + FF frames of 588 samples inside 64 bits.
    if (m > UINT64_MAX / 60 / 75 / kSamplesPerCdFrame)
        return false;
    *samples = ((m * 60 + sec) * 75 + fr) * kSamplesPerCdFrame;
    return true;
}

// Holds the state of one cue sheet. Call line() for each line in order, stop at the first error,
// then call finish(), and use the public fields only if both succeeded. Errors are string
// literals, so they stay valid after the parser is gone; nullptr means success.
class CueParser {
public:
    CueParser(bool cdda, FLAC__uint64 totalSamples) : cdda_(cdda), total_(totalSamples) {}

    const char* line(const char* text);
    const char* finish();

    std::string catalog;
    bool hasCatalog = false;
    // Set by the caller before parsing to the default for the mode; a REM FLAC__lead-in line
    // replaces it.
    FLAC__uint64 leadIn = 0;
    // Runs parallel to indexes: entry t of one belongs to entry t of the other. The index pointers
    // and counts inside these track structs stay zero, since the real indexes are in the vectors.
    std::vector<FLAC__StreamMetadata_CueSheet_Track> tracks;
    std::vector<std::vector<FLAC__StreamMetadata_CueSheet_Index>> indexes;
    bool hasLeadOut = false;
    unsigned leadOutNumber = 0;
    FLAC__uint64 leadOutOffset = 0;

private:
    const char* trackIndexRule() const;
    const char* catalogCommand(Cursor& c);
    const char* trackCommand(Cursor& c);
    const char* isrcCommand(Cursor& c);
    const char* indexCommand(Cursor& c);
    const char* remCommand(Cursor& c);

    bool cdda_;
    FLAC__uint64 total_;
    // The two track flags refuse a second FLAGS or ISRC and are reset by each TRACK.
    bool trackHasFlags_ = false;
    bool trackHasIsrc_ = false;
    // Unlike the track flags, this and lastIndexOffset_ run across the whole sheet, so CD-DA
    // offsets must also increase from one track to the next.
    bool haveIndex_ = false;
    FLAC__uint64 lastIndexOffset_ = 0;
};

// Whether the current track has the INDEX a following TRACK (or the end) needs.
const char* CueParser::trackIndexRule() const {
    if (tracks.empty())
        return nullptr;
    const auto& idx = indexes.back();
    if (cdda_) {
        // The first index is numbered 0 or 1 and the rest follow in sequence, so INDEX 01 can only
        // be in the first or second place.
        const bool has01 =
            (!idx.empty() && idx[0].number == 1) || (idx.size() >= 2 && idx[1].number == 1);
        if (!has01)
            return "previous TRACK must specify at least one INDEX 01";
    } else if (idx.empty()) {
        return "previous TRACK must specify at least one INDEX";
    }
    return nullptr;
}

const char* CueParser::catalogCommand(Cursor& c) {
    if (hasCatalog)
        return "found multiple CATALOG commands";
    const std::string number = nextQuotableToken(c);
    if (number.empty())
        return "CATALOG is missing catalog number";
    if (number.size() > kMaxCatalog)
        return "CATALOG number is too long";
    if (cdda_) {
        FLAC__uint64 ignored;
        if (number.size() != 13 || !parseDigits(number, &ignored))
            return "CD-DA CATALOG number must be 13 decimal digits";
    }
    catalog = number;
    hasCatalog = true;
    return nullptr;
}

const char* CueParser::trackCommand(Cursor& c) {
    // The previous track is complete only now, so its indexes are checked here; finish() does the
    // same for the last track.
    if (const char* error = trackIndexRule())
        return error;
    const std::string numberText = nextToken(c);
    if (numberText.empty())
        return "TRACK is missing track number";
    FLAC__uint64 number;
    // The block keeps a track number in one byte.
    if (!parseDigits(numberText, &number) || number > 255)
        return "TRACK has invalid track number";
    if (number == 0)
        return "TRACK number must be greater than 0";
    if (cdda_) {
        if (number > 99)
            return "CD-DA TRACK number must be between 1 and 99, inclusive";
        // Only the step between tracks is checked, so a CD-DA sheet may begin at, say, 5 as long
        // as 6 follows.
        if (!tracks.empty() && number != tracks.back().number + 1u)
            return "CD-DA TRACK numbers must be sequential";
    }
    const std::string type = nextToken(c);
    if (type.empty())
        return "TRACK is missing a track type after the track number";
    // Value-initialized, so a track without ISRC or FLAGS keeps an empty ISRC and no pre-emphasis.
    FLAC__StreamMetadata_CueSheet_Track track{};
    track.number = static_cast<FLAC__byte>(number);
    // Type 0 is audio; every other word, whatever it says, is stored as non-audio.
    track.type = strcasecmp(type.c_str(), "AUDIO") == 0 ? 0 : 1;
    tracks.push_back(track);
    // Must accompany the push above: the other commands reach the current track's indexes through
    // indexes.back().
    indexes.emplace_back();
    trackHasFlags_ = trackHasIsrc_ = false;
    return nullptr;
}

const char* CueParser::isrcCommand(Cursor& c) {
    if (tracks.empty() || !indexes.back().empty())
        return "ISRC command must come after TRACK but before INDEX";
    if (trackHasIsrc_)
        return "found multiple ISRC commands";
    std::string isrc;
    for (const char ch : nextToken(c)) {
        // Hyphens are only for readability: US-ABC-12-34567 becomes USABC1234567.
        if (ch != '-')
            isrc += ch;
    }
    if (isrc.empty())
        return "ISRC is missing ISRC number";
    bool valid = isrc.size() == 12;
    for (size_t i = 0; valid && i < isrc.size(); i++) {
        const char ch = isrc[i];
        const bool digit = ch >= '0' && ch <= '9';
        // The first five characters may be digits or capital letters, the remaining seven digits
        // only. Lower-case letters are refused, not converted.
        valid = i < 5 ? (digit || (ch >= 'A' && ch <= 'Z')) : digit;
    }
    if (!valid)
        return "invalid ISRC number";
    // Copies the 12 characters and the terminator, which fill the 13-byte field; the length check
    // above makes this exact.
    std::memcpy(tracks.back().isrc, isrc.c_str(), 13);
    trackHasIsrc_ = true;
    return nullptr;
}

const char* CueParser::indexCommand(Cursor& c) {
    if (tracks.empty())
        return "found INDEX before any TRACK";
    const std::string numberText = nextToken(c);
    if (numberText.empty())
        return "INDEX is missing index number";
    FLAC__uint64 number;
    if (!parseDigits(numberText, &number) || number > 255)
        return "INDEX has invalid index number";
    auto& idx = indexes.back();
    if (idx.empty() && number > 1)
        return "first INDEX number of a TRACK must be 0 or 1";
    if (!idx.empty() && number != idx.back().number + 1u)
        return "INDEX numbers must be sequential";
    if (cdda_ && number > 99)
        return "CD-DA INDEX number must be between 0 and 99, inclusive";
    const std::string offsetText = nextToken(c);
    if (offsetText.empty())
        return "INDEX is missing an offset after the index number";
    FLAC__uint64 offset;
    // The time form is tried first in both modes. Outside CD-DA a plain number is then taken as a
    // sample offset.
    if (!parseCueTime(offsetText, &offset)) {
        if (cdda_)
            return "illegal INDEX offset (not of the form MM:SS:FF)";
        if (!parseDigits(offsetText, &offset))
            return "illegal INDEX offset";
    }
    if (cdda_) {
        if (!haveIndex_ && offset != 0)
            return "first INDEX of first TRACK must have an offset of 00:00:00";
        if (haveIndex_ && offset <= lastIndexOffset_)
            return "CD-DA INDEX offsets must increase in time";
    }
    auto& track = tracks.back();
    // The first index fixes where the track starts. With INDEX 00 at 00:03:00 and INDEX 01 at
    // 00:05:00 the track offset is 132300, and the indexes are stored relative to it as 0 and
    // 88200.
    if (idx.empty())
        track.offset = offset;
    // Outside CD-DA nothing orders the indexes; one before its track's start is refused
    // rather than stored as a wrapped-around relative offset.
    if (offset < track.offset)
        return "illegal INDEX offset";
    FLAC__StreamMetadata_CueSheet_Index index{};
    index.offset = offset - track.offset;
    index.number = static_cast<FLAC__byte>(number);
    idx.push_back(index);
    haveIndex_ = true;
    // Keeps the absolute offset, not the relative one stored in the index, because the next
    // comparison may be against another track's index.
    lastIndexOffset_ = offset;
    return nullptr;
}

const char* CueParser::remCommand(Cursor& c) {
    const std::string word = nextToken(c);
    // These two words are matched with exact case, unlike the command keywords. Any other REM is
    // an ordinary remark and is ignored.
    if (word == "FLAC__lead-in") {
        FLAC__uint64 offset;
        const std::string text = nextToken(c);
        if (text.empty())
            return "FLAC__lead-in is missing offset";
        if (!parseDigits(text, &offset))
            return "illegal FLAC__lead-in offset";
        if (cdda_ && offset % kSamplesPerCdFrame != 0)
            return "illegal CD-DA FLAC__lead-in offset, must be even multiple of 588 samples";
        leadIn = offset;
    } else if (word == "FLAC__lead-out") {
        if (hasLeadOut)
            return "multiple FLAC__lead-out commands";
        FLAC__uint64 number, offset;
        const std::string numberText = nextToken(c);
        if (numberText.empty())
            return "FLAC__lead-out is missing track number";
        if (!parseDigits(numberText, &number) || number > 255)
            return "illegal FLAC__lead-out track number";
        const std::string offsetText = nextToken(c);
        if (offsetText.empty())
            return "FLAC__lead-out is missing offset";
        if (!parseDigits(offsetText, &offset))
            return "illegal FLAC__lead-out offset";
        // The lead-out marks the end of the audio, so a sheet made for a stream of another length
        // is refused here.
        if (offset != total_)
            return "FLAC__lead-out offset does not match end-of-stream offset";
        hasLeadOut = true;
        leadOutNumber = static_cast<unsigned>(number);
        leadOutOffset = offset;
    }
    return nullptr;
}

const char* CueParser::line(const char* text) {
    Cursor c{text};
    const std::string keyword = nextToken(c);
    if (keyword.empty())
        return nullptr;
    const char* k = keyword.c_str();
    if (strcasecmp(k, "CATALOG") == 0)
        return catalogCommand(c);
    if (strcasecmp(k, "TRACK") == 0)
        return trackCommand(c);
    if (strcasecmp(k, "FLAGS") == 0) {
        if (tracks.empty() || !indexes.back().empty())
            return "FLAGS command must come after TRACK but before INDEX";
        if (trackHasFlags_)
            return "found multiple FLAGS commands";
        for (std::string flag = nextToken(c); !flag.empty(); flag = nextToken(c)) {
            // PRE is the only flag the block can hold; others such as DCP are skipped without an
            // error.
            if (strcasecmp(flag.c_str(), "PRE") == 0)
                tracks.back().pre_emphasis = 1;
        }
        trackHasFlags_ = true;
        return nullptr;
    }
    if (strcasecmp(k, "ISRC") == 0)
        return isrcCommand(c);
    if (strcasecmp(k, "INDEX") == 0)
        return indexCommand(c);
    if (strcasecmp(k, "REM") == 0)
        return remCommand(c);
    // Unknown keywords, among them FILE, TITLE and PERFORMER, are accepted and dropped because the
    // block has no place for them.
    return nullptr;
}

const char* CueParser::finish() {
    if (tracks.empty())
        return "there must be at least one TRACK command";
    return trackIndexRule();
}

// Returns a new block that the caller owns, or nullptr when an allocation fails, after freeing
// what was built so far. Expects a parser whose finish() succeeded.
FLAC__StreamMetadata* buildBlock(const CueParser& parser, bool cdda, FLAC__uint64 total) {
    FLAC__StreamMetadata* block = FLAC__metadata_object_new(FLAC__METADATA_TYPE_CUESHEET);
    if (!block)
        return nullptr;
    auto& cs = block->data.cue_sheet;
    std::memcpy(cs.media_catalog_number, parser.catalog.c_str(), parser.catalog.size() + 1);
    cs.lead_in = parser.leadIn;
    cs.is_cd = cdda;
    const unsigned count = static_cast<unsigned>(parser.tracks.size());
    // One more than the parsed tracks, for the lead-out. cs.tracks may be read only after this
    // call, which allocates the array.
    if (!FLAC__metadata_object_cuesheet_resize_tracks(block, count + 1)) {
        FLAC__metadata_object_delete(block);
        return nullptr;
    }
    for (unsigned t = 0; t < count; t++) {
        FLAC__StreamMetadata_CueSheet_Track& track = cs.tracks[t];
        const auto& from = parser.tracks[t];
        // Fields are copied one by one because assigning the whole struct would overwrite the
        // index pointer and count that libFLAC manages with the parser's zeros.
        track.offset = from.offset;
        track.number = from.number;
        std::memcpy(track.isrc, from.isrc, sizeof track.isrc);
        track.type = from.type;
        track.pre_emphasis = from.pre_emphasis;
        const auto& idx = parser.indexes[t];
        if (!FLAC__metadata_object_cuesheet_track_resize_indices(
                block, t, static_cast<unsigned>(idx.size()))) {
            FLAC__metadata_object_delete(block);
            return nullptr;
        }
        for (size_t i = 0; i < idx.size(); i++) track.indices[i] = idx[i];
    }
    FLAC__StreamMetadata_CueSheet_Track& leadOut = cs.tracks[count];
    // Without a REM FLAC__lead-out line, CD-DA uses track number 170 and other streams the number
    // of parsed tracks; the offset is then the stream's total.
    leadOut.number =
        static_cast<FLAC__byte>(parser.hasLeadOut ? parser.leadOutNumber : (cdda ? 170u : count));
    leadOut.offset = parser.hasLeadOut ? parser.leadOutOffset : total;
    return block;
}

}  // namespace

// The caller owns the returned block and still has to close in. On failure the result is nullptr
// and *error is set; *line stays 0 for a read or allocation error, which belongs to no line.
FLAC__StreamMetadata* parse_cue_sheet_text(FILE* in, int is_cdda, FLAC__uint64 total_samples,
                                           const char** error, unsigned* line) {
    CueParser parser(is_cdda != 0, total_samples);
    parser.leadIn = is_cdda ? kCdLeadIn : 0;
    char buffer[kLineBuffer];
    unsigned number = 0;
    *line = 0;
    while (std::fgets(buffer, sizeof buffer, in)) {
        number++;
        const size_t length = std::strlen(buffer);
        // A full buffer without a newline means the rest of the line is still unread and would
        // otherwise be parsed as a separate command.
        if (length == sizeof buffer - 1 && buffer[length - 1] != '\n') {
            *line = number;
            *error = "line too long";
            return nullptr;
        }
        if (const char* failure = parser.line(buffer)) {
            *line = number;
            *error = failure;
            return nullptr;
        }
    }
    // fgets returns null both at the end and on an error, so a failed read must be told apart
    // before a partial sheet is taken as complete.
    if (std::ferror(in)) {
        *error = "read error";
        return nullptr;
    }
    // These errors show only at the end of the text, so they are reported at the last line read.
    if (const char* failure = parser.finish()) {
        *line = number;
        *error = failure;
        return nullptr;
    }
    FLAC__StreamMetadata* block = buildBlock(parser, is_cdda != 0, total_samples);
    if (!block)
        *error = "memory allocation error";
    return block;
}

void write_cue_sheet_text(FILE* out, const FLAC__StreamMetadata* cuesheet,
                          const char* file_reference) {
    const auto& cs = cuesheet->data.cue_sheet;
    if (cs.media_catalog_number[0])
        std::fprintf(out, "CATALOG %s\n", cs.media_catalog_number);
    // The reference is written as given, so any quotes it needs must already be in it.
    std::fprintf(out, "FILE %s\n", file_reference);
    if (cs.num_tracks == 0)
        return;
    // Stops before the last track, which is the lead-out and is written as a REM line below. The
    // early return above ensures that there is one.
    for (unsigned t = 0; t + 1 < cs.num_tracks; t++) {
        const auto& track = cs.tracks[t];
        std::fprintf(out, "  TRACK %02u %s\n", static_cast<unsigned>(track.number),
                     track.type == 0 ? "AUDIO" : "DATA");
        if (track.pre_emphasis)
            std::fprintf(out, "    FLAGS PRE\n");
        if (track.isrc[0])
            std::fprintf(out, "    ISRC %.12s\n", track.isrc);
        for (unsigned i = 0; i < track.num_indices; i++) {
            const auto& index = track.indices[i];
            std::fprintf(out, "    INDEX %02u ", static_cast<unsigned>(index.number));
            // Cue text uses offsets from the start of the stream, so the track's start is added
            // back to the relative index.
            const FLAC__uint64 position = track.offset + index.offset;
            if (cs.is_cd) {
                // Reverses parseCueTime: 2735964 samples are 4653 frames, giving 4653 / 4500 = 1
                // minute, 62 % 60 = 2 seconds and 3 frames, or 01:02:03. A remainder below 588
                // samples is dropped.
                const FLAC__uint64 frames = position / kSamplesPerCdFrame;
                std::fprintf(out, "%02" PRIu64 ":%02" PRIu64 ":%02" PRIu64 "\n", frames / 4500,
                             frames / 75 % 60, frames % 75);
            } else {
                std::fprintf(out, "%" PRIu64 "\n", position);
            }
        }
    }
    const auto& leadOut = cs.tracks[cs.num_tracks - 1];
    std::fprintf(out, "REM FLAC__lead-in %" PRIu64 "\n", cs.lead_in);
    std::fprintf(out, "REM FLAC__lead-out %u %" PRIu64 "\n", static_cast<unsigned>(leadOut.number),
                 leadOut.offset);
}
