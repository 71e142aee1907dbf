#include "util/Misc.h"

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>

#include "util/ConfigFontParser.h"
#include "platform/HexDigit.h"
#include "util/Logger.h"
#include "util/NumberText.h"

namespace {

constexpr const char* kFontNumbersFormat =
    "%08X %08X %08X %08X %08X %02X %02X %02X %02X %02X %02X %02X %02X ";

// strerror_r comes in two forms; both end up as a pointer to the text.
[[maybe_unused]] const char* errorTextOf(int result, const char* buffer) {
    return result == 0 ? buffer : nullptr;
}
[[maybe_unused]] const char* errorTextOf(const char* result, const char*) {
    return result;
}

}  // namespace

CString Win32ErrorText(DWORD code) {
    const int number = static_cast<int>(code);
    // Codes the system has no name for would give "Unknown error N": those read as "".
    if (number < 0 || !strerrorname_np(number))
        return "";
    char buffer[256] = {};
    const char* text = errorTextOf(strerror_r(number, buffer, sizeof buffer), buffer);
    if (!text)
        return "";
    CString result(text);
    const int cr = result.Find('\r');
    return cr < 0 ? result : result.Left(cr);
}

POINT RectTopRight(const RECT& rect) {
    return POINT{rect.right, rect.top};
}

POINT RectBottomLeft(const RECT& rect) {
    return POINT{rect.left, rect.bottom};
}

RECT& RectMoveTo(RECT& rect, int x, int y) {
    rect.right = rect.right + x - rect.left;
    rect.left = x;
    rect.bottom = rect.bottom + y - rect.top;
    rect.top = y;
    return rect;
}

RECT& RectSetWidth(RECT& rect, int width) {
    rect.right = rect.left + width;
    return rect;
}

RECT& RectSetHeight(RECT& rect, int height) {
    rect.bottom = rect.top + height;
    return rect;
}

void FontStringToLogFont(const char* text, LOGFONT& out) {
    if (!text)
        text = "";
    unsigned int n[13] = {};
    std::sscanf(text, kFontNumbersFormat, &n[0], &n[1], &n[2], &n[3], &n[4], &n[5], &n[6], &n[7],
                &n[8], &n[9], &n[10], &n[11], &n[12]);
    out.lfHeight = static_cast<LONG>(n[0]);
    out.lfWidth = static_cast<LONG>(n[1]);
    out.lfEscapement = static_cast<LONG>(n[2]);
    out.lfOrientation = static_cast<LONG>(n[3]);
    out.lfWeight = static_cast<LONG>(n[4]);
    out.lfItalic = static_cast<BYTE>(n[5]);
    out.lfUnderline = static_cast<BYTE>(n[6]);
    out.lfStrikeOut = static_cast<BYTE>(n[7]);
    out.lfCharSet = static_cast<BYTE>(n[8]);
    out.lfOutPrecision = static_cast<BYTE>(n[9]);
    out.lfClipPrecision = static_cast<BYTE>(n[10]);
    out.lfQuality = static_cast<BYTE>(n[11]);
    out.lfPitchAndFamily = static_cast<BYTE>(n[12]);

    const size_t length = strnlen(text, ConfigFontParser::kNumericLength + LF_FACESIZE);
    const size_t faceStart = ConfigFontParser::kNumericLength;
    const size_t faceLength =
        length > faceStart ? std::min(length - faceStart, size_t{LF_FACESIZE - 1}) : 0;
    std::memset(out.lfFaceName, 0, sizeof out.lfFaceName);
    if (faceLength > 0)
        std::memcpy(out.lfFaceName, text + faceStart, faceLength);
}

CString LogFontToFontString(const LOGFONT& font) {
    CString text;
    text.Format(
        kFontNumbersFormat, static_cast<unsigned int>(font.lfHeight),
        static_cast<unsigned int>(font.lfWidth), static_cast<unsigned int>(font.lfEscapement),
        static_cast<unsigned int>(font.lfOrientation), static_cast<unsigned int>(font.lfWeight),
        unsigned{font.lfItalic}, unsigned{font.lfUnderline}, unsigned{font.lfStrikeOut},
        unsigned{font.lfCharSet}, unsigned{font.lfOutPrecision}, unsigned{font.lfClipPrecision},
        unsigned{font.lfQuality}, unsigned{font.lfPitchAndFamily});
    // The face name array need not hold a terminating zero.
    text += CString(font.lfFaceName,
                    static_cast<int>(strnlen(font.lfFaceName, sizeof font.lfFaceName)));
    return text;
}

BOOL IsValidFontString(const char* text) {
    return ScanFontString(text) ? TRUE : FALSE;
}

CString RgbToString(COLORREF colour) {
    return IntToString(GetRValue(colour)) + "," + IntToString(GetGValue(colour)) + "," +
           IntToString(GetBValue(colour));
}

BOOL StringToRgb(const char* text, COLORREF& out) {
    if (!text)
        return FALSE;
    std::string copy(text);
    BYTE parts[3] = {};
    int count = 0;
    char* state = nullptr;
    for (char* token = strtok_r(copy.data(), ", ", &state); token && count < 3;
         token = strtok_r(nullptr, ", ", &state)) {
        // atoi, without its undefined overflow; the low 8 bits are kept either way.
        parts[count++] =
            static_cast<BYTE>(static_cast<unsigned long>(std::strtol(token, nullptr, 10)));
    }
    if (count < 3)
        return FALSE;
    out = RGB(parts[0], parts[1], parts[2]);
    return TRUE;
}

int FormatHMS(int seconds, int& hours, int& minutes, int& secs, char* buffer, int size) {
    hours = seconds / 3600;
    minutes = (seconds % 3600) / 60;
    secs = (seconds % 3600) % 60;
    if (!buffer || size <= 0)
        return 0;
    char text[kFormatHMSMaxBytes + 16];
    const int length = std::snprintf(text, sizeof text, "%02d:%02d:%02d", hours, minutes, secs);
    const int written = std::max(0, std::min(length, size - 1));
    std::memcpy(buffer, text, static_cast<size_t>(written));
    buffer[written] = '\0';
    return written;
}

int FormatHMS(int seconds, int& hours, int& minutes, int& secs, char* buffer) {
    return FormatHMS(seconds, hours, minutes, secs, buffer, kFormatHMSMaxBytes);
}

void LogHexDump(const char* data, UINT length) {
    std::string text;
    if (data) {
        text.reserve(static_cast<size_t>(length) * 3);
        for (UINT i = 0; i < length; ++i) {
            const auto byte = static_cast<unsigned char>(data[i]);
            text += hexDigitChar(byte >> 4);
            text += hexDigitChar(byte);
            text += ' ';
        }
    }
    logger.log(CString(std::move(text)));
}

// Self-checks of the font and colour texts, and of an integer stack.

#include <stack>

#include "selfcheck/SelfCheck.h"

namespace {

class StackCheck : public SelfCheck {
public:
    using SelfCheck::SelfCheck;
    void body(SelfCheckResult&) override {
        std::stack<int> stack;
        for (int i = 0; i < 3; ++i) stack.push(i);
    }
};

class FontStringCheck : public SelfCheck {
public:
    using SelfCheck::SelfCheck;
    void body(SelfCheckResult& result) override {
        BOOL r = IsValidFontString("0");
        SELF_CHECK(result, r == FALSE, "r == FALSE");
        r = IsValidFontString(
            "FFFFFEC0 00000000 00000000 00000000 000002BC 00 00 00 00 00 00 00 00 Arial");
        SELF_CHECK(result, r == TRUE, "r == TRUE");
    }
};

class RgbTripleCheck : public SelfCheck {
public:
    using SelfCheck::SelfCheck;
    void body(SelfCheckResult& result) override {
        COLORREF rgb = 0;
        COLORREF rgb2 = 0;
        BOOL r = StringToRgb("10,20,30", rgb);
        SELF_CHECK(result, TRUE == r, "TRUE == r");
        SELF_CHECK(result, 1971210 == rgb, "1971210 == rgb");
        for (const char* text : {"", ",", "0,0,"}) {
            r = StringToRgb(text, rgb);
            SELF_CHECK(result, FALSE == r, "FALSE == r");
        }
        StringToRgb(" 1 , 1 , 1 ", rgb);
        StringToRgb("1,1,1", rgb2);
        SELF_CHECK(result, rgb == rgb2, "rgb == rgb2");
        StringToRgb(" 1 1 1 ", rgb2);
        SELF_CHECK(result, rgb == rgb2, "rgb == rgb2");
        StringToRgb(" 1  1  1  1 ", rgb2);
        SELF_CHECK(result, rgb == rgb2, "rgb == rgb2");
    }
};

StackCheck stackCheck("stacktest");
FontStringCheck fontStringCheck("ConfigFontParser");
RgbTripleCheck rgbTripleCheck("JVUtilRgbTriple");

}  // namespace
