/*
 * Takes an ID3v2.4 tag apart and builds a 2.3 tag from its frames. convert() parses the tag, then
 * passes each frame through unpack(), which undoes the 2.4 storage flags, and convertFrame(),
 * which splits the contents by a layout string, maps or re-encodes them and appends the result to
 * frames_. Encrypted frames skip the second step. The two steps report failure through error_,
 * which convert() copies into skipped_ before going on with the next frame. People lists are
 * gathered on the way and inserted at the end, and the members are reset at the start of each
 * conversion.
 */
#include "JVTag/Id3v24Converter.h"

#include <algorithm>

#include "JVTag/Id3TextCodec.h"

namespace {

using Frame = Id3v2Frames::Frame;

using Codec = Id3TextCodec;

// How the contents of a frame with text are laid out, one letter a part:
// e encoding byte; L ISO-8859-1 text ended by a zero byte; S encoded text ended by a
// terminator; T encoded text to the end (values separated by terminators); 1, 3, 8 that
// many bytes as they are; R the rest as it is; * (SYLT) pairs of S and four bytes to the end.
struct Layout {
    const char* id;
    const char* parts;
};
const Layout kLayouts[] = {
    {"TXXX", "eST"},    {"WXXX", "eSR"},       {"COMM", "e3ST"},  {"USLT", "e3ST"},
    {"USER", "e3T"},    {"APIC", "eL1SR"},     {"GEOB", "eLSSR"}, {"OWNE", "eL8T"},
    {"SYLT", "e311S*"}, {"COMR", "eL8L1SSLR"},
};

// The table is searched first because TXXX also starts with 'T' but has a description before its
// value. Null means that nothing in the frame is known to be text, so its contents are to be
// copied unchanged.
const char* layoutOf(const std::string& id) {
    for (const Layout& layout : kLayouts) {
        if (id == layout.id)
            return layout.parts;
    }
    return id[0] == 'T' ? "eT" : nullptr;
}

// One part of a frame's contents: text (UTF-8, with its values when it is a T part) or bytes.
struct Piece {
    // The default matters: the four-byte stamps of SYLT are pushed without setting a kind, and
    // joinPieces() then copies their bytes untouched.
    char kind = 'R';
    std::string bytes;
    std::vector<std::string> values;
};

// Splits a frame's contents by its layout. False when a part is missing or unreadable.
bool splitPieces(std::string_view data, const char* parts, int& encoding, std::vector<Piece>& out,
                 const char*& reason) {
    if (data.empty()) {
        reason = "has no data";
        return false;
    }
    encoding = static_cast<unsigned char>(data[0]);
    if (encoding > Codec::kUtf8) {
        reason = "has an unknown text encoding";
        return false;
    }
    size_t pos = 1;
    // Reads one text at pos and moves pos past its terminator, or to the end of the data when
    // there is none. It fails only when the terminator is missing from a part that others must
    // follow, since their start would then be unknown.
    auto text = [&](Piece& piece, int textEncoding, bool lastPart) {
        const size_t end = Codec::findTerminator(data, pos, textEncoding);
        if (end == std::string_view::npos && !lastPart)
            return false;
        const size_t stop = end == std::string_view::npos ? data.size() : end;
        piece.bytes = Codec::decode(data.substr(pos, stop - pos), textEncoding);
        pos = end == std::string_view::npos ? data.size() : end + Codec::unitSize(textEncoding);
        return true;
    };
    for (const char* p = parts + 1; *p; ++p) {
        Piece piece;
        piece.kind = *p;
        const bool last = p[1] == '\0';
        switch (*p) {
            case 'L':
                if (!text(piece, Codec::kLatin1, last)) {
                    reason = "lacks the end of a text";
                    return false;
                }
                break;
            case 'S':
                if (!text(piece, encoding, last)) {
                    reason = "lacks the end of a text";
                    return false;
                }
                break;
            case 'T':
                // Each turn takes one value, so "A" 00 "B" and "A" 00 "B" 00 both give two values:
                // after the last terminator pos is at the end and the loop stops.
                while (pos < data.size()) {
                    Piece value;
                    text(value, encoding, true);
                    piece.values.push_back(value.bytes);
                }
                // Extra terminators at the end would count as empty values and later become stray
                // separators. Empty values between others stay.
                while (piece.values.size() > 1 && piece.values.back().empty())
                    piece.values.pop_back();
                // An empty text still gets one empty value, so a T part has at least one entry for
                // the code that reads values[0].
                if (piece.values.empty())
                    piece.values.emplace_back();
                break;
            case '1':
            case '3':
            case '8': {
                const size_t n = static_cast<size_t>(*p - '0');
                if (data.size() - pos < n) {
                    reason = "is too short";
                    return false;
                }
                piece.bytes = data.substr(pos, n);
                pos += n;
                break;
            }
            case 'R':
                piece.bytes = data.substr(pos);
                pos = data.size();
                break;
            // Texts and stamps are pushed as pieces of their own, as many as the data holds. The
            // continue at the end goes on with the outer loop and so passes over the push_back
            // below, which would add an empty piece.
            case '*':
                while (pos < data.size()) {
                    Piece item;
                    item.kind = 'S';
                    if (!text(item, encoding, false) || data.size() - pos < 4) {
                        reason = "has a damaged synchronised text";
                        return false;
                    }
                    out.push_back(item);
                    Piece stamp;
                    stamp.bytes = data.substr(pos, 4);
                    out.push_back(stamp);
                    pos += 4;
                }
                continue;
        }
        out.push_back(piece);
    }
    return true;
}

// The reverse of splitPieces(): the encoding byte first, then the parts in order with their
// terminators put back. An L part stays ISO-8859-1 whatever encoding is passed, and the separator
// goes only between the values of a T part.
std::string joinPieces(const std::vector<Piece>& pieces, int encoding, const char* separator) {
    std::string out(1, static_cast<char>(encoding));
    for (const Piece& piece : pieces) {
        switch (piece.kind) {
            case 'L':
                out += Codec::encode(piece.bytes, Codec::kLatin1) + '\0';
                break;
            case 'S':
                out += Codec::encode(piece.bytes, encoding) + Codec::terminator(encoding);
                break;
            case 'T': {
                std::string joined;
                for (size_t i = 0; i < piece.values.size(); ++i) {
                    if (i > 0)
                        joined += separator;
                    joined += piece.values[i];
                }
                out += Codec::encode(joined, encoding);
                break;
            }
            default:
                out += piece.bytes;
        }
    }
    return out;
}

// Empty text is not a number, so an empty genre value never turns into "()".
bool allDigits(const std::string& text) {
    return !text.empty() &&
           std::all_of(text.begin(), text.end(), [](char c) { return c >= '0' && c <= '9'; });
}

// TCON values as one 2.3 genre text: codes "(n)", "(RX)", "(CR)" first, then the names.
std::string genreText(const std::vector<std::string>& values) {
    // Two strings are kept so that codes come first whatever the order of the values: "Live",
    // "17", "RX" gives "(17)(RX)Live". Several names are joined with '/'.
    std::string codes, names;
    for (const std::string& value : values) {
        if (allDigits(value) || value == "RX" || value == "CR") {
            codes += "(" + value + ")";
        } else if (!value.empty()) {
            names += (names.empty() ? "" : "/") + value;
        }
    }
    return codes + names;
}

Frame latin1Frame(const char* id, uint16_t flags, const std::string& text) {
    return Frame{id, flags, std::string(1, '\0') + text};
}

// A 2.4 time stamp "yyyy[-MM[-dd[THH[:mm[:ss]]]]]" as TYER, TDAT and TIME frames; none
// when the text is not such a time stamp.
std::vector<Frame> dateFrames(const std::string& stamp, uint16_t flags) {
    // The length is tested before substr, so a position past the end of a short stamp is a plain
    // "no" instead of an exception.
    auto digits = [&](size_t at, size_t n) {
        return stamp.size() >= at + n && allDigits(stamp.substr(at, n));
    };
    std::vector<Frame> out;
    // "2004-07-15T18:30" gives TYER "2004", TDAT "1507" (day before month) and TIME "1830".
    // "2004-07" gives only TYER, as TDAT needs both day and month. Seconds are dropped.
    if (!digits(0, 4) || (stamp.size() > 4 && stamp[4] != '-'))
        return out;
    out.push_back(latin1Frame("TYER", flags, stamp.substr(0, 4)));
    if (digits(5, 2) && stamp.size() >= 10 && stamp[7] == '-' && digits(8, 2))
        out.push_back(latin1Frame("TDAT", flags, stamp.substr(8, 2) + stamp.substr(5, 2)));
    if (stamp.size() >= 16 && stamp[10] == 'T' && digits(11, 2) && stamp[13] == ':' &&
        digits(14, 2)) {
        out.push_back(latin1Frame("TIME", flags, stamp.substr(11, 2) + stamp.substr(14, 2)));
    }
    return out;
}

// The caller must make sure that four bytes follow pos. In the syncsafe reading the top bit of
// each byte is masked off, not treated as an error.
uint32_t readNumber(std::string_view data, size_t pos, bool syncsafe) {
    uint32_t value = 0;
    for (size_t i = 0; i < 4; ++i) {
        const auto b = static_cast<unsigned char>(data[pos + i]);
        value = syncsafe ? (value << 7) | (b & 0x7F) : (value << 8) | b;
    }
    return value;
}

std::string bigEndian32(uint32_t value) {
    std::string out;
    for (int shift = 24; shift >= 0; shift -= 8) out += static_cast<char>((value >> shift) & 0xFF);
    return out;
}

// Frame flags of 2.4 (status 0abc0000, format 0h00kmnp) and 2.3 (abc00000, ijk00000).
constexpr uint16_t kGrouping24 = 0x0040, kCompressed24 = 0x0008, kEncrypted24 = 0x0004,
                   kUnsynchronised24 = 0x0002, kLengthIndicator24 = 0x0001;
constexpr uint16_t kCompressed23 = 0x0080, kEncrypted23 = 0x0040, kGrouping23 = 0x0020;

}  // namespace

// Always returns false, so that callers can leave with "return fail(...)". The text is only held
// until convert() copies it into skipped_.
bool Id3v24Converter::fail(const std::string& id, const char* reason) {
    error_ = CString("ID3v2.4 frame ") + id.c_str() + " " + reason;
    return false;
}

bool Id3v24Converter::unpack(const Frame& frame, bool tagUnsynchronised, Frame& out,
                             std::string& prefix, bool& opaque) {
    const uint16_t format = frame.flags & 0xFF;
    // One pass even when both the frame and the tag carry the flag: a second pass would turn a
    // genuine FF 00 left by the first into FF. It runs before the extra bytes are read, so the
    // positions below count restored bytes.
    const std::string data = (format & kUnsynchronised24) || tagUnsynchronised
                                 ? Id3v2Frames::resync(frame.data)
                                 : frame.data;
    out.id = frame.id;
    // The three status bits sit one place lower in 2.4, so they move up by one: 0x4000 becomes
    // 0x8000. The format bits start at zero and are set again below only where they still apply.
    out.flags = static_cast<uint16_t>((((frame.flags >> 8) << 1) & 0xE0) << 8);
    prefix.clear();
    opaque = false;
    // Group, method and length indicator together take 1 + 1 + 4 = 6 bytes. At least one byte of
    // contents must follow them, which also keeps the reads below within the data.
    const size_t extra = ((format & kGrouping24) ? 1 : 0) + ((format & kEncrypted24) ? 1 : 0) +
                         ((format & kLengthIndicator24) ? 4 : 0);
    if (data.size() <= extra)
        return fail(frame.id, "has no data");
    size_t pos = 0;
    std::string group, method;
    uint32_t length = 0;
    if (format & kGrouping24)
        group = data.substr(pos++, 1);
    if (format & kEncrypted24)
        method = data.substr(pos++, 1);
    // Without compression the length is only read past: 2.3 has no place for it in an uncompressed
    // frame.
    if (format & kLengthIndicator24) {
        length = readNumber(data, pos, true);
        pos += 4;
    }
    std::string payload = data.substr(pos);

    // Encrypted contents cannot be inflated here, so compression stays in force and is declared in
    // the 2.3 flags. 2.3 expects the extra bytes in the order inflated size, method, group, which
    // is the order in which prefix is filled.
    if (format & kEncrypted24) {
        if (format & kCompressed24) {
            // 2.3 puts the inflated size before a compressed frame's contents, and it cannot be
            // worked out while they are encrypted.
            if (!(format & kLengthIndicator24))
                return fail(frame.id, "is compressed and encrypted without its size");
            prefix += bigEndian32(length);
            out.flags |= kCompressed23;
        }
        prefix += method;
        out.flags |= kEncrypted23;
        opaque = true;
    } else if (format & kCompressed24) {
        std::string plain;
        // A size of 0 tells decompress() that the length is unknown, so only its own upper limit
        // applies.
        if (!Id3v2Frames::decompress(payload, (format & kLengthIndicator24) ? length : 0, plain) ||
            plain.empty()) {
            return fail(frame.id, "does not decompress");
        }
        // The contents are plain from here on, which is why the 2.3 compression flag is not set in
        // this branch.
        payload = plain;
    }
    if (!group.empty()) {
        prefix += group;
        out.flags |= kGrouping23;
    }
    out.data = payload;
    return true;
}

bool Id3v24Converter::convertFrame(const Frame& frame, const std::string& prefix) {
    const char* parts = layoutOf(frame.id);
    // Frames without a known layout keep identifier and bytes. The prefix must go in front,
    // because the flags already announce its bytes.
    if (!parts) {
        frames_.push_back({frame.id, frame.flags, prefix + frame.data});
        return true;
    }
    int encoding = 0;
    std::vector<Piece> pieces;
    const char* reason = "";
    if (!splitPieces(frame.data, parts, encoding, pieces, reason))
        return fail(frame.id, reason);
    auto present = [&](const char* id) {
        return std::find(present_.begin(), present_.end(), id) != present_.end();
    };

    // The frames that 2.4 brought in, in their 2.3 forms.
    const std::vector<std::string>& values = pieces.back().values;
    // The mapping is skipped when the tag has the 2.3 frame itself: its value wins, and the 2.4
    // frame goes on below as an ordinary text frame under its own identifier.
    if ((frame.id == "TDRC" && !present("TYER")) || (frame.id == "TDOR" && !present("TORY"))) {
        // Several time stamps, or one that is no date, leave the list empty, and the frame is then
        // kept as text.
        std::vector<Frame> dates =
            values.size() == 1 ? dateFrames(values[0], frame.flags) : std::vector<Frame>();
        // Only the year survives: "1999-05-01" gives TORY "1999". The first frame is the TYER one,
        // and substr(1) takes off its encoding byte.
        if (frame.id == "TDOR" && !dates.empty())
            dates = {latin1Frame("TORY", frame.flags, dates[0].data.substr(1))};
        if (!dates.empty()) {
            // TDAT and TIME are checked one by one, since a tag may hold them without a TYER.
            for (const Frame& date : dates) {
                if (!present(date.id.c_str()))
                    frames_.push_back({date.id, date.flags, prefix + date.data});
            }
            return true;
        }
    }
    if ((frame.id == "TIPL" || frame.id == "TMCL") && !present("IPLS")) {
        // Remembers where the first list stood among the converted frames. Later frames are only
        // appended, so the index still fits when convert() inserts the IPLS frame.
        if (!hasPeople_) {
            hasPeople_ = true;
            peopleAt_ = frames_.size();
        }
        for (const std::string& value : values) people_.push_back(value);
        return true;
    }
    // Must come before the genre rewriting below, so that the recorded values of TCON are those of
    // the 2.4 tag and not the joined "(n)" form.
    if (std::string_view(parts) == "eT")
        textValues_.push_back({frame.id, values});
    if (frame.id == "TCON")
        pieces.back().values = {genreText(values)};

    // Text that 2.3 cannot hold as it is stored (UTF-8, big-endian UTF-16) is written in
    // ISO-8859-1 when it fits, else in UTF-16 with a byte order mark.
    if (encoding == Codec::kUtf8 || encoding == Codec::kUtf16be) {
        // A frame has a single encoding byte, so one character outside ISO-8859-1 in a description
        // or in a value moves all its encoded texts to UTF-16.
        bool latin1 = true;
        for (const Piece& piece : pieces) {
            if (piece.kind == 'S' || piece.kind == 'T' || piece.kind == 'L') {
                latin1 = latin1 && Codec::fitsLatin1(piece.bytes);
                for (const std::string& value : piece.values)
                    latin1 = latin1 && Codec::fitsLatin1(value);
            }
        }
        encoding = latin1 ? Codec::kLatin1 : Codec::kUtf16;
    }
    frames_.push_back({frame.id, frame.flags, prefix + joinPieces(pieces, encoding, "/")});
    return true;
}

bool Id3v24Converter::convert(std::string_view tag, std::string& out) {
    error_.Empty();
    frames_.clear();
    present_.clear();
    people_.clear();
    textValues_.clear();
    skipped_.clear();
    // peopleAt_ needs no reset: it is read only when hasPeople_ is set, and both are set together.
    hasPeople_ = false;
    Id3v2Frames parsed;
    if (!parsed.parse(tag)) {
        error_ = parsed.error();
        return false;
    }
    if (parsed.major != 4) {
        error_ = "not an ID3v2.4 tag";
        return false;
    }
    // Collected before the first frame is converted, because a TYER may stand after the TDRC that
    // would otherwise produce a second one.
    for (const Frame& frame : parsed.frames) present_.push_back(frame.id);
    // parse() undoes unsynchronisation for the older versions only. For 2.4 the flag is passed on,
    // and unpack() does it frame by frame.
    const bool tagUnsynchronised = parsed.headerFlags & 0x80;
    for (const Frame& frame : parsed.frames) {
        Frame unpacked;
        std::string prefix;
        bool opaque = false;
        // A frame that cannot be read is left out, with its reason kept: the frames
        // around it are sound, and one bad frame must not cost the whole tag.
        if (!unpack(frame, tagUnsynchronised, unpacked, prefix, opaque)) {
            skipped_.push_back(error_);
        } else if (opaque) {
            frames_.push_back({unpacked.id, unpacked.flags, prefix + unpacked.data});
        } else if (!convertFrame(unpacked, prefix)) {
            skipped_.push_back(error_);
        }
    }
    // Waits until the loop is done, as TIPL and TMCL may be far apart and share one frame, and so
    // one encoding.
    if (hasPeople_) {
        bool latin1 = true;
        for (const std::string& entry : people_) latin1 = latin1 && Codec::fitsLatin1(entry);
        const int encoding = latin1 ? Codec::kLatin1 : Codec::kUtf16;
        std::string data(1, static_cast<char>(encoding));
        for (const std::string& entry : people_)
            data += Codec::encode(entry, encoding) + Codec::terminator(encoding);
        frames_.insert(frames_.begin() + static_cast<std::ptrdiff_t>(peopleAt_),
                       Frame{"IPLS", 0, data});
    }
    // Skipped frames have left their reason here, and a successful conversion must not report an
    // error.
    error_.Empty();
    out = Id3v2Frames::build(3, frames_);
    return true;
}
