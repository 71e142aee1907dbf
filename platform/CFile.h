// Binary file on POSIX descriptors with the MFC file operations the callers use.
// Failures are results (FALSE, 0, -1), never exceptions; the reason is kept in GetError()
// and errno is left as the failing call set it (EINVAL for a file that is no regular file).
// Windows sharing modes have no meaning here and are accepted and ignored.
#pragma once

#include <cstdint>

#include "platform/CString.h"
#include "platform/CTime.h"
#include "platform/WinTypes.h"

struct CFileStatus {
    CTime m_ctime;
    CTime m_mtime;
    CTime m_atime;
    uint64_t m_size = 0;
    BYTE m_attribute = 0;  // CFile::Attribute bits
    CString m_szFullName;
};

class CFile {
public:
    enum OpenFlags : UINT {
        modeRead = 0x0000,
        modeWrite = 0x0001,
        modeReadWrite = 0x0002,
        shareCompat = 0x0000,
        shareExclusive = 0x0010,
        shareDenyWrite = 0x0020,
        shareDenyRead = 0x0030,
        shareDenyNone = 0x0040,
        modeNoInherit = 0x0080,
        modeCreate = 0x1000,
        modeNoTruncate = 0x2000,
        typeText = 0x4000,
        typeBinary = 0x8000,
        // One of the program's own files, opened to write through platform::openOwnFile: a
        // symbolic link at the name is set aside, not followed, a new file is 0600, and
        // anything but a regular file is refused.
        modePrivate = 0x10000,
    };
    enum SeekPosition : UINT { begin = 0, current = 1, end = 2 };
    enum Attribute : BYTE { normal = 0x00, readOnly = 0x01, hidden = 0x02, directory = 0x10 };

    CFile() = default;
    CFile(const CFile&) = delete;
    CFile& operator=(const CFile&) = delete;
    ~CFile() { Close(); }

    // A file opened only for reading must be a regular file: it is opened without blocking
    // and anything else (a FIFO, a device, a folder) is refused with "not a regular file",
    // which also goes to the platform log. Opens that write keep to open(2) as it is, but for
    // modePrivate.
    BOOL Open(const char* path, UINT flags);
    void Close();
    bool IsOpen() const { return fd_ >= 0; }

    // Reads up to count bytes; returns the number read (0 at the end or on failure).
    UINT Read(void* buffer, UINT count);
    // Writes all count bytes; FALSE when any could not be written.
    BOOL Write(const void* buffer, UINT count);
    // Nothing is buffered in user space, so Flush only reports whether the file is open;
    // Sync forces the data to the disk.
    BOOL Flush() { return IsOpen(); }
    BOOL Sync();

    // The new position, or -1 on failure.
    int64_t Seek(int64_t offset, UINT from);
    int64_t SeekToEnd() { return Seek(0, end); }
    void SeekToBegin() { Seek(0, begin); }
    int64_t GetPosition() const;
    int64_t GetLength() const;
    BOOL SetLength(int64_t length);

    const CString& GetFilePath() const { return path_; }
    CString GetFileName() const;
    const CString& GetError() const { return error_; }
    int GetDescriptor() const { return fd_; }

    static BOOL GetStatus(const char* path, CFileStatus& status);
    static BOOL Remove(const char* path);
    static BOOL Rename(const char* oldPath, const char* newPath);

private:
    BOOL openForReading(const char* path);
    void fail(const char* what);

    int fd_ = -1;
    CString path_;
    CString error_;
};
