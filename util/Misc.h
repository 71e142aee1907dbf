// Small stateless helpers: the text forms of fonts and colours in settings and skin files,
// system error texts, the rectangle operations of the layout code, play times and hex dumps.
#pragma once

#include "platform/CString.h"
#include "platform/WinTypes.h"

// The system's message text for an error code (an errno value on this system), cut at the
// first carriage return; "" when the system has no text for the code.
CString Win32ErrorText(DWORD code);

POINT RectTopRight(const RECT& rect);
POINT RectBottomLeft(const RECT& rect);
// Moves rect so that its top-left corner is (x, y), keeping its size.
RECT& RectMoveTo(RECT& rect, int x, int y);
RECT& RectSetWidth(RECT& rect, int width);
RECT& RectSetHeight(RECT& rect, int height);

// The font text form (see ConfigFontParser.h): thirteen hexadecimal fields, then the face.
// FontStringToLogFont checks nothing (callers test the text with IsValidFontString first),
// but reads no further than the text's terminating zero: numbers it cannot read are 0 and a
// text of 69 characters or fewer gives an empty face name. The face is cut to 31 characters.
void FontStringToLogFont(const char* text, LOGFONT& out);
CString LogFontToFontString(const LOGFONT& font);
// TRUE when the text has the font text layout; the empty text is valid.
BOOL IsValidFontString(const char* text);

// Red, green and blue in decimal, joined by commas ("255,0,0").
CString RgbToString(COLORREF colour);
// Reads the first three numbers of a text split at commas and blanks, each cut to its low
// 8 bits, into out and returns TRUE; with fewer than three returns FALSE and leaves out.
BOOL StringToRgb(const char* text, COLORREF& out);

// The longest text FormatHMS can write for any int, with its terminating zero.
constexpr int kFormatHMSMaxBytes = 16;
// Splits seconds into hours, minutes and seconds (truncating toward zero) and writes
// "%02d:%02d:%02d" into buffer, cut to size - 1 characters; returns the number of
// characters written.
int FormatHMS(int seconds, int& hours, int& minutes, int& secs, char* buffer, int size);
// The same for a buffer of at least kFormatHMSMaxBytes bytes, enough for every int.
int FormatHMS(int seconds, int& hours, int& minutes, int& secs, char* buffer);

// Logs the bytes as "%02x " each, in one line through logger.log.
void LogHexDump(const char* data, UINT length);
