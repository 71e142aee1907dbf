#include "util/TextFold.h"

#include <algorithm>
#include <cstdint>
#include <iterator>

namespace {

struct Folded {
    uint32_t codePoint;
    const char* utf8;
};

constexpr Folded kTable[] = {
#include "util/TextFoldTable.inc"
};

// The code point of the UTF-8 sequence at text[at] and its length; length 0 for a byte that
// starts no well-formed sequence.
uint32_t decode(std::string_view text, size_t at, size_t& length) {
    const auto byte = [&](size_t i) { return static_cast<unsigned char>(text[at + i]); };
    const unsigned char first = byte(0);
    size_t count;
    uint32_t value;
    if (first >= 0xC2 && first <= 0xDF) {
        count = 2;
        value = first & 0x1F;
    } else if (first >= 0xE0 && first <= 0xEF) {
        count = 3;
        value = first & 0x0F;
    } else if (first >= 0xF0 && first <= 0xF4) {
        count = 4;
        value = first & 0x07;
    } else {
        length = 0;
        return 0;
    }
    if (at + count > text.size()) {
        length = 0;
        return 0;
    }
    for (size_t i = 1; i < count; ++i) {
        if ((byte(i) & 0xC0) != 0x80) {
            length = 0;
            return 0;
        }
        value = value << 6 | (byte(i) & 0x3F);
    }
    // Overlong forms, surrogates and values past U+10FFFF are no characters.
    static constexpr uint32_t kLeast[] = {0, 0, 0x80, 0x800, 0x10000};
    if (value < kLeast[count] || value > 0x10FFFF || (value >= 0xD800 && value <= 0xDFFF)) {
        length = 0;
        return 0;
    }
    length = count;
    return value;
}

}  // namespace

bool TextFold::isAscii(std::string_view text) {
    return std::all_of(text.begin(), text.end(),
                       [](char c) { return static_cast<unsigned char>(c) < 0x80; });
}

void TextFold::foldInto(std::string_view text, std::string& out) {
    out.clear();
    out.reserve(text.size());
    for (size_t at = 0; at < text.size();) {
        const char c = text[at];
        if (static_cast<unsigned char>(c) < 0x80) {
            out += c >= 'A' && c <= 'Z' ? static_cast<char>(c + ('a' - 'A')) : c;
            ++at;
            continue;
        }
        size_t length = 0;
        const uint32_t codePoint = decode(text, at, length);
        if (length == 0) {
            out += c;
            ++at;
            continue;
        }
        const auto found = std::lower_bound(
            std::begin(kTable), std::end(kTable), codePoint,
            [](const Folded& entry, uint32_t value) { return entry.codePoint < value; });
        if (found != std::end(kTable) && found->codePoint == codePoint)
            out += found->utf8;
        else
            out.append(text.substr(at, length));
        at += length;
    }
}

std::string TextFold::fold(std::string_view text) {
    std::string out;
    foldInto(text, out);
    return out;
}
