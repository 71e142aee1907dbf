#include "config/SkinRules.h"

#include <cctype>
#include <climits>

#include "util/Misc.h"
#include "util/String.h"

namespace {

std::vector<CString> makeRequiredFiles() {
    std::vector<CString> files = {"SkinDef.jvsd",          "AlbumArtDefault.bmp",
                                  "BackgroundMain.bmp",    "BackgroundAlbumArt.bmp",
                                  "BackgroundLibrary.bmp", "BackgroundPlaylist.bmp",
                                  "ButtonLogoOut.bmp",     "ButtonLogoHover.bmp",
                                  "ButtonLogoIn.bmp",      "ButtonBackground.bmp"};
    const auto addThree = [&files](const char* button) {
        for (const char* state : {"Hover", "In", "Out"})
            files.push_back(CString(button) + state + ".bmp");
    };
    for (const char* button : {"ButtonClear", "ButtonExit", "ButtonFastForward", "ButtonLoad",
                               "ButtonMaximize", "ButtonMinimize", "ButtonMenu"}) {
        addThree(button);
    }
    files.push_back("ButtonPauseOut.bmp");
    addThree("ButtonPlay");
    files.push_back("ButtonProgressBackground.bmp");
    files.push_back("ButtonProgressKnob.bmp");
    for (const char* button : {"ButtonRandom", "ButtonResize", "ButtonRestore", "ButtonReverse",
                               "ButtonSave", "ButtonShuffle", "ButtonStop"}) {
        addThree(button);
    }
    for (const char* file :
         {"ButtonVolumeBackground.bmp", "ButtonVolumeKnob.bmp", "ScrollBackground.bmp",
          "ScrollButton.bmp", "ScrollDownArrow.bmp", "ScrollUpArrow.bmp"}) {
        files.push_back(file);
    }
    return files;
}

std::vector<CString> makeRequiredKeys() {
    std::vector<CString> keys = {"3dColHdrs",
                                 "3dDataWindows",
                                 "3dStatus",
                                 "BackgroundMainType",
                                 "BackgroundPanelType",
                                 "BorderHorz",
                                 "BorderPanel",
                                 "BorderVert",
                                 "BorderWidth",
                                 "ColorBgColHdr",
                                 "ColorBgHigh",
                                 "ColorBgNormal",
                                 "ColorBgPanel",
                                 "ColorBgSel",
                                 "ColorFgColHdr",
                                 "ColorFgHigh",
                                 "ColorFgNormal",
                                 "ColorFgPanel",
                                 "ColorFgSel",
                                 "ColorButtonsBgHover",
                                 "ColorButtonsBgOut",
                                 "ColorButtonsFgHover",
                                 "ColorButtonsFgOut",
                                 "ColorTransparentMain",
                                 "ColorTransparentPanel",
                                 "FontColHdr",
                                 "FontPanel",
                                 "FontTitles",
                                 "OtherBtn3d",
                                 "OtherBtnHover",
                                 "OtherColorBg",
                                 "OtherColorBtnBgHover",
                                 "OtherColorBtnBgOut",
                                 "OtherColorBtnFgHover",
                                 "OtherColorBtnFgOut",
                                 "OtherColorFg",
                                 "ControlBoxHeight",
                                 "ControlBoxWidth"};
    for (const char* group : {"ColHdr", "Data", "Status"}) {
        for (const char* edge : {"InLR", "InUL", "OutLR", "OutUL"})
            keys.push_back(CString("Color3d") + group + edge);
    }
    for (const char* control : {"Clear", "Forward", "Load", "Pause", "Play", "Progress", "Random",
                                "Reverse", "Save", "Shuffle", "Stop", "Volume"}) {
        for (const char* part : {"Height", "Width", "X", "Y"})
            keys.push_back(CString(control) + part);
    }
    return keys;
}

bool beginsWith(const CString& text, const char* start) {
    return text.Find(start) == 0;
}

bool inRange(const CString& value, long low, long high) {
    const long n = SkinRules::leadingNumber(value);
    return n >= low && n <= high;
}

bool isColour(const CString& value) {
    if (String::fieldCount(value, ",") != 3)
        return false;
    for (int i = 1; i <= 3; ++i) {
        const CString field = String::field(value, ",", i);
        if (field.IsEmpty() || !inRange(field, 0, 255))
            return false;
    }
    return true;
}

bool isOneOf(const CString& value, std::initializer_list<const char*> allowed) {
    for (const char* text : allowed) {
        if (value == text)
            return true;
    }
    return false;
}

}  // namespace

const std::vector<CString>& SkinRules::requiredFiles() {
    static const std::vector<CString> files = makeRequiredFiles();
    return files;
}

const std::vector<CString>& SkinRules::requiredKeys() {
    static const std::vector<CString> keys = makeRequiredKeys();
    return keys;
}

long SkinRules::leadingNumber(const char* text) {
    if (!text)
        return 0;
    while (std::isspace(static_cast<unsigned char>(*text))) ++text;
    bool negative = false;
    if (*text == '+' || *text == '-')
        negative = *text++ == '-';
    long long n = 0;
    for (; std::isdigit(static_cast<unsigned char>(*text)); ++text) {
        if (n <= INT_MAX)
            n = n * 10 + (*text - '0');
    }
    if (negative)
        n = -n;
    if (n > INT_MAX)
        return INT_MAX;
    if (n < INT_MIN)
        return INT_MIN;
    return static_cast<long>(n);
}

CString SkinRules::checkValue(const CString& key, const CString& value) {
    if (value.IsEmpty())
        return key + " missing value\r\n";
    bool passes = true;
    if (String::endsWith(key, "Width") || String::endsWith(key, "Height")) {
        passes = inRange(value, 1, 1600);
    } else if (String::endsWith(key, "X") || String::endsWith(key, "Y")) {
        passes = inRange(value, 0, 1600);
    } else if (String::contains(key, "Color")) {
        passes = isColour(value);
    } else if (beginsWith(key, "3d") || key == "BackgroundMainType" ||
               key == "BackgroundPanelType") {
        passes = isOneOf(value, {"0", "1", "2", "3"});
    } else if (key == "OtherBtn3d" || key == "OtherBtnHover") {
        passes = isOneOf(value, {"0", "1"});
    } else if (beginsWith(key, "Border")) {
        passes = inRange(value, 0, 1000);
    } else if (beginsWith(key, "Font")) {
        if (!IsValidFontString(value) || value.GetLength() < 69)
            return key + " bad font setting\r\n";
    }
    return passes ? CString() : key + " bad value:" + value + "\r\n";
}
