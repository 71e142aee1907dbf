#include "util/ConfigFontParser.h"

namespace {

bool isHex(char c) {
    return (c >= '0' && c <= '9') || (c >= 'A' && c <= 'F') || (c >= 'a' && c <= 'f');
}
bool isFaceChar(char c) {
    return c == '\t' || (c >= ' ' && c <= '~' && c != '#');
}

// Checks digits hex digits and one blank at text; false (reading no further than the first
// mismatch, so never past the terminating zero) when they are not there.
bool matchField(const char*& text, int digits) {
    for (int i = 0; i < digits; ++i) {
        if (!isHex(*text))
            return false;
        ++text;
    }
    if (*text != ' ')
        return false;
    ++text;
    return true;
}

}  // namespace

int ConfigFontParser::matchFontText(const char* line) {
    const char* p = line;
    for (int field = 0; field < 5; ++field) {
        if (!matchField(p, 8))
            return 0;
    }
    for (int field = 0; field < 8; ++field) {
        if (!matchField(p, 2))
            return 0;
    }
    const char* face = p;
    while (isFaceChar(*p)) ++p;
    if (p == face)
        return 0;
    return static_cast<int>(p - line);
}

int ConfigFontParser::isValid(const char* text) {
    if (!text)
        return 1;
    const char* p = text;
    while (*p) {
        if (*p == '\n') {
            ++p;
            continue;
        }
        const int length = matchFontText(p);
        if (length == 0)
            return 0;
        p += length;
        // The face name ran up to the first character that is neither a face character nor
        // the zero: anything there but a LF fits no pattern.
        if (*p != '\0' && *p != '\n')
            return 0;
    }
    return 1;
}

int ScanFontString(const char* text) {
    return ConfigFontParser::isValid(text);
}
