// The text encodings of ID3v2 frames (the frame's first byte: 0 ISO-8859-1, 1 UTF-16 with a
// byte order mark, 2 UTF-16BE, 3 UTF-8) to and from the program's UTF-8.
#pragma once

#include <cstddef>
#include <string>
#include <string_view>
#include <vector>

class Id3TextCodec {
public:
    enum Encoding { kLatin1 = 0, kUtf16 = 1, kUtf16be = 2, kUtf8 = 3 };

    // Never fails: UTF-16 without a byte order mark is taken as little-endian, and "UTF-8"
    // that is not valid UTF-8 as ISO-8859-1, so that no text is lost.
    static std::string decode(std::string_view bytes, int encoding);
    // ISO-8859-1 (characters it lacks become '?') or UTF-16 with a little-endian byte order
    // mark; no terminator.
    static std::string encode(std::string_view utf8, int encoding);
    // Whether every character of valid UTF-8 text lies in ISO-8859-1.
    static bool fitsLatin1(std::string_view utf8);

    static size_t unitSize(int encoding) {
        return encoding == kUtf16 || encoding == kUtf16be ? 2 : 1;
    }
    static std::string terminator(int encoding) { return std::string(unitSize(encoding), '\0'); }
    // The position of the terminator of the text that starts at pos, or npos.
    static size_t findTerminator(std::string_view data, size_t pos, int encoding);
    // The values of a text frame's contents (its encoding byte, then texts between
    // terminators); none for an unknown encoding.
    static std::vector<std::string> textValues(std::string_view contents);
};
