// The framework's archive form of a string array, as stored in the folder lists and the
// library's file and tag lists (little-endian, no header):
//   count: u16, or 0xFFFF then u32 when the count is 65535 or more;
//   each element: length as u8 (< 255), or 0xFF + u16 (< 0xFFFE), or 0xFF 0xFFFF + u32,
//   then its bytes. A length of 0xFF 0xFFFE introduces a UTF-16 element (read only).
// Reading is all or nothing: a short or malformed archive leaves the caller's array as it
// was and reports why.
#pragma once

#include <string>
#include <string_view>

#include "platform/CFile.h"
#include "platform/CStringArray.h"

class CArchive {
public:
    enum Mode { store = 0, load = 1 };

    CArchive(CFile* file, Mode mode) : file_(file), mode_(mode) {}

    // store mode: writes the array at the file's position.
    BOOL WriteStringArray(const CStringArray& array);
    // load mode: reads an array from the file's position to the end of the file.
    BOOL ReadStringArray(CStringArray& array);
    const CString& GetError() const { return error_; }

    static std::string Encode(const CStringArray& array);
    // Decodes a whole archive. Bytes after the last element are ignored.
    static BOOL Decode(std::string_view bytes, CStringArray& array, CString& error);

private:
    CFile* file_;
    Mode mode_;
    CString error_;
};
