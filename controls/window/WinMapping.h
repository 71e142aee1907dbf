// How the program's Windows-shaped data meets Qt: texts (UTF-8 CString), colours (COLORREF
// 0x00BBGGRR, kept so in all data and turned into QColor only to paint), dialog units (fixed
// base units: x * 6 / 4, y * 13 / 8, at the desktop's own font size) and fonts (LOGFONT, whose
// negative height is the character height in pixels and positive height the cell height).
#pragma once

#include <QColor>
#include <QFont>
#include <QRect>
#include <QString>

#include "platform/CString.h"
#include "platform/WinTypes.h"

inline QString toQString(const CString& text) {
    return QString::fromUtf8(text.c_str(), text.GetLength());
}

inline CString fromQString(const QString& text) {
    return CString(text.toUtf8().toStdString());
}

inline QColor toQColor(COLORREF colour) {
    return QColor(GetRValue(colour), GetGValue(colour), GetBValue(colour));
}

inline COLORREF toColorRef(const QColor& colour) {
    return RGB(static_cast<BYTE>(colour.red()), static_cast<BYTE>(colour.green()),
               static_cast<BYTE>(colour.blue()));
}

// The 0xAARRGGBB pixel of an opaque colour, as QImage::Format_RGB32 stores it.
inline QRgb toQRgb(COLORREF colour) {
    return qRgb(GetRValue(colour), GetGValue(colour), GetBValue(colour));
}

// Dialog units grow with the application's font (DesktopFontScale).
int dluX(int x);
int dluY(int y);
// Dialog units at the desktop's own font size, for room that holds what is drawn in the skin's
// fonts at their own size.
inline int ownDluX(int x) {
    return x * 6 / 4;
}
inline int ownDluY(int y) {
    return y * 13 / 8;
}

// A control's rectangle given in dialog units: left, top, width, height.
inline QRect dluRect(int x, int y, int width, int height) {
    return QRect(dluX(x), dluY(y), dluX(width), dluY(height));
}

// The desktop's sans-serif family, which also stands for "MS Sans Serif" and "Arial".
QString desktopSansFamily();
// The desktop's fixed-pitch family, for fixed-pitch fonts without a face name.
QString desktopFixedFamily();

// The QFont that draws like the LOGFONT: height (0 keeps the application's size), weight
// (0 normal), italic, underline, strike-out, face and fixed pitch (lfPitchAndFamily & 3 == 1).
QFont fontFromLogFont(const LOGFONT& logFont);
// The LOGFONT of a QFont: negative pixel height, weight, style flags, face (cut to 31 bytes).
LOGFONT logFontFromFont(const QFont& font);
// How a line of text in the font needs room: `above`, the pixels that accented capitals
// reach above the font's ascent, and `height`, the whole line with them and with the
// deepest descender (never less than ascent plus descent).
struct TextLine {
    int above = 0;
    int height = 0;
};
TextLine textLineOf(const QFont& font);
// The height of one line of text in the font: |lfHeight| + 3, or the text's own height where
// that is larger, so that accents and descenders fit.
int lineHeightOf(const LOGFONT& logFont, const QFont& font);
