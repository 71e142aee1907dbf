/*
 * Turns five tag fields into one line of text and back. format cuts each field to what four digits
 * can count, then prints lengths and texts in a fixed order. split does all the checking on the
 * way back, and both parse and isTagLine rely on it, so they accept the same lines.
 */
#include "library/MTags.h"

#include <cstdio>

MTags::MTags(const CString& genre, const CString& artist, const CString& album,
             const CString& title, const CString& length)
    : genre(genre), artist(artist), album(album), title(title), length(length) {}

MTags::MTags(std::string_view line) {
    parse(line, *this);
}

CString MTags::fit(const CString& text) {
    if (text.GetLength() <= kMaxField)
        return text;
    // end is the first byte left out. If a two-byte character fills bytes 9998 and 9999, end steps
    // back to 9998 and the whole character is dropped.
    int end = kMaxField;
    // Step back over UTF-8 continuation bytes so no character is split.
    while (end > 0 && (static_cast<unsigned char>(text[end]) & 0xC0) == 0x80) --end;
    return text.Left(end);
}

void MTags::format(AutoBuffer& buffer) const {
    const CString f[5] = {fit(genre), fit(artist), fit(album), fit(title), fit(length)};
    // Twenty length digits, four commas, the two-byte line end and the closing zero need 27 of
    // these 29 bytes.
    int size = 29;
    for (const CString& field : f) size += field.GetLength();
    buffer.alloc(size);
    if (!buffer.p)
        return;
    std::snprintf(buffer.p, static_cast<size_t>(size), "%04d%s,%04d%s,%04d%s,%04d%s,%04d%s\r\n",
                  f[0].GetLength(), f[0].c_str(), f[1].GetLength(), f[1].c_str(), f[2].GetLength(),
                  f[2].c_str(), f[3].GetLength(), f[3].c_str(), f[4].GetLength(), f[4].c_str());
}

CString MTags::format() const {
    AutoBuffer buffer;
    format(buffer);
    return buffer.p ? CString(buffer.p) : CString();
}

bool MTags::split(std::string_view line, std::string_view (&fields)[5]) {
    size_t at = 0;
    for (int i = 0; i < 5; ++i) {
        // at never passes the end of the line, so this subtraction can't wrap around.
        if (line.size() - at < 4)
            return false;
        int n = 0;
        for (size_t d = at; d < at + 4; ++d) {
            if (line[d] < '0' || line[d] > '9')
                return false;
            n = n * 10 + (line[d] - '0');
        }
        at += 4;
        if (line.size() - at < static_cast<size_t>(n))
            return false;
        // The field is a view, valid only as long as the line's memory. For "0004Rock," n is 4,
        // the field is bytes 4 to 7 and the comma is expected at 8.
        fields[i] = line.substr(at, static_cast<size_t>(n));
        at += static_cast<size_t>(n);
        if (i < 4) {
            if (at >= line.size() || line[at] != ',')
                return false;
            ++at;
        }
    }
    // Nothing may follow the fifth field but the line end; a bare "\n" is taken too.
    const std::string_view rest = line.substr(at);
    return rest == "\r\n" || rest == "\n";
}

bool MTags::parse(std::string_view line, MTags& tags) {
    std::string_view fields[5];
    // The whole line is checked before the first assignment, so a malformed one leaves tags as
    // they were.
    if (!split(line, fields))
        return false;
    CString* const to[5] = {&tags.genre, &tags.artist, &tags.album, &tags.title, &tags.length};
    for (int i = 0; i < 5; ++i) *to[i] = CString(fields[i]);
    return true;
}

bool MTags::isTagLine(std::string_view line) {
    std::string_view fields[5];
    return split(line, fields);
}

// Self-check of the tag line's format and parse; it states no conditions.

#include <string_view>

#include "selfcheck/SelfCheck.h"
#include "util/AutoBuffer.h"

namespace {

class MTagsCheck : public SelfCheck {
public:
    using SelfCheck::SelfCheck;
    void body(SelfCheckResult&) override {
        const MTags tags("Rock", "Sample Artist", "Sample Album", "Sample Title", "240");
        AutoBuffer buffer;
        tags.format(buffer);
        // A failed allocation leaves a null pointer, from which a string_view can't be made.
        const MTags parsed(std::string_view(buffer.p ? buffer.p : ""));
    }
};

MTagsCheck mTagsCheck("MTags");

}  // namespace
