// Our stand-in for the Windows Media metadata editor: opens an ASF (WMA) file, lists and
// changes its file-level attributes (stream 0, see AsfHeader for how they map onto the
// header's objects) and writes the changes back.
//
// Results are HRESULT values in the Windows form, S_OK or a failure code; the reason of a
// failure is kept in error(), and nothing is logged here. Opening checks the header's
// objects and the Data Object that must follow it: a file whose sizes do not add up is
// refused, so nothing is ever written from a misread file.
//
// Flush never changes the file in place: the new header followed by the file's data, copied
// unchanged, goes to a temporary file in the same folder that is synced and renamed over the
// original (its permissions kept) only when complete; a failure at any point leaves the
// original as it was. A file that was changed or replaced since it was opened is not written.
// One object serves one thread at a time.
#pragma once

#include <sys/types.h>

#include <cstdint>
#include <vector>

#include "platform/AsfHeader.h"
#include "platform/CString.h"
#include "platform/FileStamp.h"
#include "platform/WinTypes.h"

namespace platform {

using HRESULT = int32_t;
constexpr HRESULT S_OK = 0;
constexpr HRESULT E_FAIL = static_cast<HRESULT>(0x80004005u);
constexpr HRESULT E_UNEXPECTED = static_cast<HRESULT>(0x8000FFFFu);
constexpr HRESULT E_ACCESSDENIED = static_cast<HRESULT>(0x80070005u);
constexpr HRESULT E_INVALIDARG = static_cast<HRESULT>(0x80070057u);
// "The data is invalid": the file is no ASF file, or its header is damaged.
constexpr HRESULT E_INVALID_DATA = static_cast<HRESULT>(0x8007000Du);

// A system error number in the HRESULT form of a Windows error (0x8007xxxx).
HRESULT hresultFromErrno(int err);

class AsfFile {
public:
    AsfFile() = default;
    AsfFile(const AsfFile&) = delete;
    AsfFile& operator=(const AsfFile&) = delete;
    ~AsfFile();  // closes; changes not flushed are dropped

    HRESULT Open(const char* path);
    // Writes the changes made since the file was opened; with none, the file is not touched.
    // After a successful flush the object shows the file as written.
    HRESULT Flush();
    HRESULT Close();

    // Only stream 0 (the file-level attributes) is served; other streams give E_INVALIDARG.
    HRESULT GetAttributeCountEx(WORD stream, DWORD* count);
    HRESULT GetAttributeByIndexEx(WORD stream, DWORD index, AsfAttribute& attribute);
    // The indices of the attributes called exactly name, in list order; language null for any.
    HRESULT GetAttributeIndices(WORD stream, const char* name, const WORD* language,
                                std::vector<DWORD>& indices);
    // Removes one attribute; those after it move up one place. "Duration" is read only
    // (E_ACCESSDENIED).
    HRESULT DeleteAttribute(WORD stream, DWORD index);
    // Adds an attribute (existing ones of that name stay); *index, when given, receives its
    // place. value holds length bytes in the form AsfAttribute describes.
    HRESULT AddAttribute(WORD stream, const char* name, DWORD* index, WORD type, WORD language,
                         const BYTE* value, DWORD length);

    const CString& error() const { return error_; }

private:
    HRESULT fail(HRESULT hr, const CString& why);
    HRESULT checkDataObject();
    HRESULT ready(WORD stream);

    int fd_ = -1;
    CString path_;
    AsfHeader header_;
    uint64_t fileSize_ = 0;
    FileStamp opened_;  // the file as it was opened
    CString error_;
};

}  // namespace platform
