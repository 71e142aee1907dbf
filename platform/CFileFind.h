// Folder listing with the MFC find-file protocol:
//     BOOL more = finder.FindFile("/music/*");
//     while (more) { more = finder.FindNextFile(); ... use the current entry ... }
// Entries come in byte order of their names, "." and ".." included (IsDots tells them).
// A symbolic link is never reported as a folder, so walks do not follow links into loops.
#pragma once

#include <cstdint>
#include <vector>

#include "platform/CString.h"
#include "platform/CTime.h"
#include "platform/WinTypes.h"

class CFileFind {
public:
    // pattern: a folder path followed by '/' and a name that may hold '*' and '?';
    // "*.*" matches every name; null means "*" in the current folder.
    BOOL FindFile(const char* pattern = nullptr);
    // Makes the next entry current; returns FALSE when that entry is the last one.
    BOOL FindNextFile();
    void Close();

    CString GetFileName() const;
    CString GetFilePath() const;
    CString GetFileTitle() const;  // the name without its last extension
    CString GetRoot() const { return root_; }
    uint64_t GetLength() const { return current().size; }
    BOOL GetLastWriteTime(CTime& time) const;
    BOOL IsDirectory() const { return current().isDir; }
    BOOL IsDots() const;
    BOOL IsHidden() const;
    BOOL IsReadOnly() const { return current().readOnly; }
    BOOL IsSymbolicLink() const { return current().isLink; }

private:
    struct Entry {
        CString name;
        bool statted = false;
        bool isDir = false;
        bool isLink = false;
        bool readOnly = false;
        uint64_t size = 0;
        time_t mtime = 0;
    };
    const Entry& current() const;

    CString root_;
    std::vector<Entry> entries_;
    int next_ = 0;
    mutable Entry empty_;
};
