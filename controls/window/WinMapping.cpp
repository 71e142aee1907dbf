/*
 * Turns dialog units into pixels and converts fonts between LOGFONT and QFont, measuring line
 * heights as well. Sizes given in points are taken at 96 dots to the inch, so 9 points make 12
 * pixels. Windows sans-serif names, and a fixed-pitch font without a name, are replaced by the
 * desktop's own families, while other names pass through to Qt. Converting back therefore yields
 * the replacement family, not the first name.
 */
#include "controls/window/WinMapping.h"

#include "controls/window/DesktopFontScale.h"

#include <QFontDatabase>
#include <QFontInfo>
#include <QFontMetrics>
#include <QGuiApplication>
#include <algorithm>
#include <cmath>
#include <cstring>

namespace {

constexpr BYTE kFixedPitch = 1;

// An empty name counts as sans-serif, so a caller must deal with an unnamed fixed-pitch font
// first.
bool isWindowsSansFace(const QString& face) {
    return face.isEmpty() || face.compare("MS Sans Serif", Qt::CaseInsensitive) == 0 ||
           face.compare("Microsoft Sans Serif", Qt::CaseInsensitive) == 0 ||
           face.compare("MS Shell Dlg", Qt::CaseInsensitive) == 0 ||
           face.compare("Arial", Qt::CaseInsensitive) == 0;
}

int applicationPixelSize() {
    const QFont font = QGuiApplication::font();
    // A font set in points reports a pixel size of -1, hence the conversion below.
    if (font.pixelSize() > 0)
        return font.pixelSize();
    return std::max(1, static_cast<int>(std::lround(font.pointSizeF() * 96.0 / 72.0)));
}

}  // namespace

// Whole-number division comes before scaling: 7 units make 42 / 4 = 10, and a factor of 1.5 then
// gives 15.
int dluX(int x) {
    return static_cast<int>(std::lround(ownDluX(x) * DesktopFontScale::factor()));
}

int dluY(int y) {
    return static_cast<int>(std::lround(ownDluY(y) * DesktopFontScale::factor()));
}

QString desktopSansFamily() {
    return QFontDatabase::systemFont(QFontDatabase::GeneralFont).family();
}

QString desktopFixedFamily() {
    return QFontDatabase::systemFont(QFontDatabase::FixedFont).family();
}

TextLine textLineOf(const QFont& font) {
    const QFontMetrics metrics(font);
    // The tallest and deepest letters of the Latin alphabets, accents included.
    const QRect ink = metrics.tightBoundingRect(
        QString::fromUtf8("\xC3\x85\xC3\x89\xC3\x8E\xC3\x87\xC7\xBA\xC5\xBD|gjpqy\xC3\xBF"));
    // Ink coordinates count from the baseline, negative upwards. With ascent 12, descent 3, ink
    // top -14 and ink bottom 3, above is 2, below is 4 (bottom() names the last row, hence + 1)
    // and the height is 18.
    const int above = std::max(0, -ink.top() - metrics.ascent());
    const int below = std::max(metrics.descent(), ink.bottom() + 1);
    return TextLine{above, above + metrics.ascent() + below};
}

int lineHeightOf(const LOGFONT& logFont, const QFont& font) {
    return std::max<int>(std::abs(logFont.lfHeight) + 3, textLineOf(font).height);
}

QFont fontFromLogFont(const LOGFONT& logFont) {
    // One byte more than the field, so that a name filling all of it still ends in a zero.
    char face[LF_FACESIZE + 1] = {};
    std::memcpy(face, logFont.lfFaceName, LF_FACESIZE);
    const QString faceName = QString::fromUtf8(face);
    const bool fixed = (logFont.lfPitchAndFamily & 3) == kFixedPitch;

    QFont font;
    if (fixed && faceName.isEmpty()) {
        font.setFamily(desktopFixedFamily());
        font.setStyleHint(QFont::TypeWriter);
    } else if (isWindowsSansFace(faceName)) {
        font.setFamily(desktopSansFamily());
        font.setStyleHint(QFont::SansSerif);
    } else {
        font.setFamily(faceName);
    }
    font.setFixedPitch(fixed);

    if (logFont.lfHeight < 0) {
        font.setPixelSize(std::max<LONG>(1, -logFont.lfHeight));
    } else if (logFont.lfHeight > 0) {
        // A positive height is the whole cell (ascent + descent): find the character height
        // whose cell is that high.
        font.setPixelSize(logFont.lfHeight);
        const int cell = QFontMetrics(font).height();
        // The cell is taken to grow in proportion: height 20 with a measured cell of 25 gives 20 *
        // 20 / 25 = 16, rounded down.
        if (cell > 0 && cell != logFont.lfHeight)
            font.setPixelSize(std::max(1, logFont.lfHeight * logFont.lfHeight / cell));
    } else {
        font.setPixelSize(applicationPixelSize());
    }
    const int weight = logFont.lfWeight == 0 ? 400 : std::clamp<int>(logFont.lfWeight, 1, 1000);
    font.setWeight(static_cast<QFont::Weight>(weight));
    font.setItalic(logFont.lfItalic != 0);
    font.setUnderline(logFont.lfUnderline != 0);
    font.setStrikeOut(logFont.lfStrikeOut != 0);
    return font;
}

LOGFONT logFontFromFont(const QFont& font) {
    LOGFONT logFont;
    int pixels = font.pixelSize();
    if (pixels <= 0)
        pixels = std::max(1, static_cast<int>(std::lround(font.pointSizeF() * 96.0 / 72.0)));
    logFont.lfHeight = -pixels;
    logFont.lfWeight = static_cast<LONG>(font.weight());
    logFont.lfItalic = font.italic() ? 1 : 0;
    logFont.lfUnderline = font.underline() ? 1 : 0;
    logFont.lfStrikeOut = font.strikeOut() ? 1 : 0;
    logFont.lfPitchAndFamily = font.fixedPitch() ? kFixedPitch : 0;
    const QByteArray face = font.family().toUtf8();
    // Leaves room for the closing zero. If a two-byte character fills bytes 30 and 31, the cut
    // moves from 31 back to 30 and the character is dropped whole.
    size_t length = std::min<size_t>(face.size(), LF_FACESIZE - 1);
    // Never cut a character in two.
    while (length > 0 && length < static_cast<size_t>(face.size()) &&
           (static_cast<BYTE>(face[static_cast<qsizetype>(length)]) & 0xC0) == 0x80)
        --length;
    std::memcpy(logFont.lfFaceName, face.constData(), length);
    return logFont;
}
