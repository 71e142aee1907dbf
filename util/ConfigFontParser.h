// The checker of font texts, the text form of a LOGFONT in settings and skin files:
//
//   "FFFFFFF4 00000000 00000000 00000000 000002BC 00 00 00 00 00 00 00 00 Arial"
//
// five fields of exactly eight hexadecimal digits and eight of exactly two, each followed by
// one blank, then a face name of one or more characters from tab, blank and '!' to '~' other
// than '#'. A text is valid when it is empty or is one or more such lines separated by LF
// with nothing else around them (no CR).
#pragma once

class ConfigFontParser {
public:
    // Length of the numeric part; the face name starts at this index.
    static constexpr int kNumericLength = 5 * 9 + 8 * 3;

    // TRUE (1) when the whole text has the layout above; a null text counts as empty.
    static int isValid(const char* text);

private:
    // The length of the font text starting at line, 0 when none starts there.
    static int matchFontText(const char* line);
};

// 1 when the text is valid for ConfigFontParser, 0 otherwise. Safe on any thread.
int ScanFontString(const char* text);
