// A look at a .bmp file's headers, enough to tell whether a bitmap loader can read the file:
// the signature, a header of a known size, sane dimensions and a known pixel format, and
// pixel data that the file really holds (a cut-off file fails). Nothing is decoded.
#pragma once

#include "platform/CString.h"
#include "platform/WinTypes.h"

class BmpFile {
public:
    // The largest width or height accepted.
    static constexpr int kMaxSide = 32768;

    // TRUE when the file looks readable; otherwise FALSE with the reason in reason.
    static BOOL isReadable(const CString& path, CString& reason);
};
