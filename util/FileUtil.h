// Static file and path helpers. Paths are separated by '/'; an absolute path stays absolute
// (the parent of "/music" is "/"). Every text comparison is exact, case included, as file
// names on Linux are. Nothing here shows a message or writes to the log: failures are results.
// The files written and moved here are the program's own (platform/LinkAside.h): a symbolic
// link at the name written is set aside, which the platform layer reports, and a new file is
// 0600.
#pragma once

#include "platform/CFile.h"
#include "platform/CString.h"
#include "platform/CStringArray.h"
#include "platform/WinTypes.h"

class FileUtil {
public:
    // The last '/'-separated part: "/dir1/dir2/filename" and "filename" give "filename"; a
    // path ending in '/' gives "".
    static CString BaseName(const CString& path);
    // The text before the last '/': "/dir1/dir2/filename" gives "/dir1/dir2", "/filename"
    // and "/" give "/", a path without '/' gives "".
    static CString DirName(const CString& path);

    // TRUE when a file or folder of that name exists.
    static BOOL Exists(const CString& path);
    // TRUE when the existing file can be opened for writing (it is neither created nor
    // truncated). Linux has no sharing locks, so a file held open elsewhere still counts.
    // Whether path can be opened for writing; when not, the system's reason in *reason.
    static BOOL IsWritable(const CString& path, CString* reason = nullptr);
    static BOOL IsDirectory(const CString& path);

    // Gives src the name dst, replacing an existing dst (a link there is set aside); 0 on
    // success, -1 on failure. The old dst is never removed before the new one is in place: a
    // failed move leaves both files as they were. Across file systems the file is copied
    // beside dst, synced, renamed over it, and only then is src removed (-1 when that removal
    // fails, with dst already new).
    static int Move(const CString& src, const CString& dst);
    // Removes a file (never a folder); 0 on success, -1 on failure.
    static int Delete(const CString& path);
    // Creates every missing folder along path; always TRUE (check with IsDirectory).
    static BOOL MkDirs(const CString& path);

    // The whole file as text, cut at its first zero byte; "Unable to read " + path + "\r\n"
    // when it cannot be read.
    static CString FileToString(const CString& path);
    // Replaces the file as a whole with the text; FALSE, with any old file untouched, when
    // it cannot be written.
    static BOOL StringToFile(const CString& text, const CString& path);

    // TRUE when partial names path itself or one of its ancestor folders, whole components
    // only ("/music" is not an ancestor of "/musictests"); an empty partial gives TRUE.
    static BOOL IsParentPath(const CString& path, const CString& partial);
    // The folder holding path, trailing '/' ignored: "/music/rock/" gives "/music", "/music"
    // and "/" give "/", a relative name without '/' gives "".
    static CString ParentDir(const CString& path);
    // Keeps only the top folders of the list (no repeats, no empty entries, nothing that lies
    // inside another entry), sorted in byte order.
    static void RemoveSubDirs(CStringArray& folders);

    // Fills status for a file that can be opened for reading; otherwise zeroes the times, the
    // size and the attributes, leaves the full name alone and returns FALSE.
    static BOOL GetStatus(CFileStatus& status, const CString& path);

    // Replaces the file as a whole with length bytes of data; 1, or 0 when it cannot be
    // written (any old file is then untouched).
    static int BufferToFile(const void* data, unsigned int length, const CString& path);
    // With a null buffer: sets length to the file's size. With a buffer: length on entry is
    // the buffer's capacity; the whole file is read into it and length becomes the number of
    // bytes read. 1 on success; 0 when the file cannot be opened or read, or no longer fits
    // the buffer (nothing is ever written past capacity; length is then untouched).
    static int FileToBuffer(void* buffer, DWORD& length, const CString& path);
};
