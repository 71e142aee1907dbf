#include "util/FileUtil.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstdint>
#include <cstring>
#include <string>
#include <string_view>

#include "platform/AtomicFile.h"
#include "platform/FileOpen.h"
#include "platform/LinkAside.h"
#include "platform/PathName.h"
#include "util/KVMap.h"
#include "util/String.h"

namespace {

// The first n '/'-separated parts of path, each followed by '/'.
CString leadingParts(const CString& path, int n) {
    CString joined;
    for (int i = 1; i <= n; ++i) {
        joined += String::field(path, "/", i);
        joined += '/';
    }
    return joined;
}

CString withoutTrailingSlashes(const CString& path) {
    CString trimmed = path;
    trimmed.TrimRight('/');
    return trimmed;
}

// rename(2) cannot cross file systems: copy src into a temporary file beside dst, sync it
// and rename it over dst, so that dst is whole at every moment; src goes last.
int moveAcrossFileSystems(const CString& src, const CString& dst) {
    struct stat from {};
    if (stat(src, &from) != 0 || !S_ISREG(from.st_mode))
        return -1;
    CFile in;
    if (!in.Open(src, CFile::modeRead))
        return -1;
    platform::AtomicFile out(dst);
    if (!out.open())
        return -1;
    char chunk[65536];
    for (;;) {
        const UINT n = in.Read(chunk, sizeof chunk);
        if (!in.GetError().IsEmpty())
            return -1;
        if (n == 0)
            break;
        if (!out.write(chunk, n))
            return -1;
    }
    if (!out.commit())
        return -1;
    // What rename would have kept: the permissions and the times of src.
    chmod(dst, from.st_mode & 07777);
    const struct timespec times[2] = {from.st_atim, from.st_mtim};
    utimensat(AT_FDCWD, dst, times, 0);
    return ::unlink(src) == 0 ? 0 : -1;
}

}  // namespace

CString FileUtil::BaseName(const CString& path) {
    return platform::baseName(path);
}

CString FileUtil::DirName(const CString& path) {
    return platform::parentFolder(path);
}

BOOL FileUtil::Exists(const CString& path) {
    struct stat st {};
    return stat(path, &st) == 0 ? TRUE : FALSE;
}

BOOL FileUtil::IsWritable(const CString& path, CString* reason) {
    // O_NONBLOCK keeps a FIFO without a reader from blocking the caller.
    const int fd = platform::openFile(path, O_WRONLY | O_NONBLOCK | O_NOCTTY | O_CLOEXEC);
    if (fd < 0) {
        if (reason)
            *reason = std::strerror(errno);
        return FALSE;
    }
    ::close(fd);
    return TRUE;
}

BOOL FileUtil::IsDirectory(const CString& path) {
    struct stat st {};
    return stat(path, &st) == 0 && S_ISDIR(st.st_mode) ? TRUE : FALSE;
}

int FileUtil::Move(const CString& src, const CString& dst) {
    // rename(2) replaces dst atomically, and fails without touching dst when src is missing
    // or dst's folder is; moving a file onto itself is a successful no-op. dst is one of the
    // program's own files: a symbolic link there is set aside first.
    if (platform::renameOverOwnFile(src, dst))
        return 0;
    if (errno != EXDEV)
        return -1;
    return moveAcrossFileSystems(src, dst);
}

int FileUtil::Delete(const CString& path) {
    return ::unlink(path) == 0 ? 0 : -1;
}

BOOL FileUtil::MkDirs(const CString& path) {
    // Every part is created, the first included: without drives, a relative path's first
    // part is a folder like the others. Existing folders and failures are passed over.
    const int parts = String::fieldCount(path, "/");
    CString built;
    for (int n = 1; n <= parts; ++n) {
        const CString part = String::field(path, "/", n);
        built += part;
        if (!part.IsEmpty())
            ::mkdir(built, 0777);
        built += '/';
    }
    return TRUE;
}

CString FileUtil::FileToString(const CString& path) {
    std::string bytes;
    if (!platform::readWholeFile(path, bytes))
        return "Unable to read " + path + "\r\n";
    return CString(bytes.c_str());
}

BOOL FileUtil::StringToFile(const CString& text, const CString& path) {
    return platform::writeFileAtomically(path, text.str()) ? TRUE : FALSE;
}

BOOL FileUtil::IsParentPath(const CString& path, const CString& partial) {
    const CString full = withoutTrailingSlashes(path);
    const CString part = withoutTrailingSlashes(partial);
    int n = String::fieldCount(part, "/");
    // "/" trims to nothing, yet it still names one part: the root, the empty first part of
    // every absolute path and of no relative one.
    if (n == 0 && !partial.IsEmpty() && partial[0] == '/')
        n = 1;
    return leadingParts(full, n) == leadingParts(part, n) ? TRUE : FALSE;
}

CString FileUtil::ParentDir(const CString& path) {
    const CString trimmed = withoutTrailingSlashes(path);
    const int parts = String::fieldCount(trimmed, "/");
    CString parent = withoutTrailingSlashes(leadingParts(trimmed, parts - 1));
    if (parent.IsEmpty() && !path.IsEmpty() && path[0] == '/')
        parent = "/";
    return parent;
}

void FileUtil::RemoveSubDirs(CStringArray& folders) {
    String::uniqueArray(folders);
    KVMap set;
    String::array2Map(set, folders);
    folders.RemoveAll();
    CStringList all;
    set.getKeys(all);
    for (POSITION pos = all.GetHeadPosition(); pos;) {
        const CString& folder = all.GetNext(pos);
        bool inside = false;
        // "/" is its own DirName: the walk stops when the text stops changing, so no folder
        // counts as its own ancestor.
        CString previous = folder;
        for (CString up = DirName(folder); !up.IsEmpty() && up != previous; up = DirName(up)) {
            if (set.contains(up)) {
                inside = true;
                break;
            }
            previous = up;
        }
        if (!inside)
            folders.Add(folder);
    }
    String::sortArray(folders);
}

BOOL FileUtil::GetStatus(CFileStatus& status, const CString& path) {
    CFile file;
    if (file.Open(path, CFile::modeRead) && CFile::GetStatus(path, status))
        return TRUE;
    status.m_ctime = CTime(0);
    status.m_mtime = CTime(0);
    status.m_atime = CTime(0);
    status.m_size = 0;
    status.m_attribute = 0;
    return FALSE;
}

int FileUtil::BufferToFile(const void* data, unsigned int length, const CString& path) {
    if (!data && length > 0)
        return 0;
    const std::string_view bytes(static_cast<const char*>(data), data ? length : 0);
    return platform::writeFileAtomically(path, bytes) ? 1 : 0;
}

int FileUtil::FileToBuffer(void* buffer, DWORD& length, const CString& path) {
    CFile file;
    if (!file.Open(path, CFile::modeRead))
        return 0;
    const int64_t size = file.GetLength();
    if (size < 0 || size > static_cast<int64_t>(UINT32_MAX))
        return 0;
    if (!buffer) {
        length = static_cast<DWORD>(size);
        return 1;
    }
    // The file may have grown since the caller asked for its size: read no more than the
    // buffer holds, and fail when the file does not end there.
    const DWORD capacity = length;
    if (static_cast<uint64_t>(size) > capacity)
        return 0;
    const UINT got = file.Read(buffer, capacity);
    char more = 0;
    if (!file.GetError().IsEmpty() || file.Read(&more, 1) != 0)
        return 0;
    length = got;
    return 1;
}

// Self-checks of the path and file helpers. Paths are written with '/'; "c:" is an ordinary
// folder name, so the folders they make lie below the current folder.

#include "selfcheck/SelfCheck.h"

namespace {

class BaseNameCheck : public SelfCheck {
public:
    using SelfCheck::SelfCheck;
    void body(SelfCheckResult& result) override {
        struct Case {
            const char* path;
            const char* expected;
            const char* condition;
        };
        static const Case cases[] = {
            {"/dir1/dir2/filename", "filename", "y == CString(\"filename\")"},
            {"filename", "filename", "y == CString (\"filename\")"},
            {"/filename", "filename", "y == CString (\"filename\")"},
            {"", "", "y == CString (\"\")"},
            {"/", "", "y == CString (\"\")"},
        };
        for (const Case& c : cases) {
            const CString y = FileUtil::BaseName(c.path);
            SELF_CHECK(result, y == CString(c.expected), c.condition);
        }
    }
};

class DirNameCheck : public SelfCheck {
public:
    using SelfCheck::SelfCheck;
    void body(SelfCheckResult& result) override {
        struct Case {
            const char* path;
            const char* expected;
            const char* condition;
        };
        static const Case cases[] = {
            {"/dir1/dir2/filename", "/dir1/dir2", "y == CString(\"/dir1/dir2\")"},
            {"filename", "", "y == CString (\"\")"},
            {"/filename", "/", "y == CString (\"/\")"},
            {"", "", "y == CString (\"\")"},
            {"/", "/", "y == CString (\"/\")"},
        };
        for (const Case& c : cases) {
            const CString y = FileUtil::DirName(c.path);
            SELF_CHECK(result, y == CString(c.expected), c.condition);
        }
    }
};

class MkDirsCheck : public SelfCheck {
public:
    using SelfCheck::SelfCheck;
    void body(SelfCheckResult& result) override {
        const BOOL r = FileUtil::MkDirs("c:/qvd/tmp/xyz/xyz2");
        SELF_CHECK(result, r == TRUE, "r == TRUE");
    }
};

class FileToStringCheck : public SelfCheck {
public:
    using SelfCheck::SelfCheck;
    void body(SelfCheckResult& result) override {
        const CString s = "123";
        const CString path = "../testdata/FileUtilTest";
        const BOOL r = FileUtil::StringToFile(s, path);
        SELF_CHECK(result, TRUE == r, "TRUE == r");
        const CString s2 = FileUtil::FileToString(path);
        SELF_CHECK(result, s2 == s, "s2 == s");
    }
};

class IsParentPathCheck : public SelfCheck {
public:
    using SelfCheck::SelfCheck;
    void body(SelfCheckResult& result) override {
        const CString path = "c:/qvd/musictests/Trellis";
        CString partial = "c:/qvd/music";
        SELF_CHECK(result, FALSE == FileUtil::IsParentPath(path, partial),
                   "FALSE == FileUtil::IsParentPath(path,partial)");
        partial = path;
        SELF_CHECK(result, TRUE == FileUtil::IsParentPath(path, partial),
                   "TRUE == FileUtil::IsParentPath(path,partial)");
        partial = "c:/";
        SELF_CHECK(result, TRUE == FileUtil::IsParentPath(path, partial),
                   "TRUE == FileUtil::IsParentPath(path,partial)");
    }
};

class ParentDirCheck : public SelfCheck {
public:
    using SelfCheck::SelfCheck;
    void body(SelfCheckResult& result) override {
        CString path = "c:/qvd/music";
        SELF_CHECK(result, "c:/qvd" == FileUtil::ParentDir(path),
                   "\"c:/qvd\" == FileUtil::ParentDir(path)");
        path = "c:/qvd/";
        SELF_CHECK(result, "c:" == FileUtil::ParentDir(path),
                   "\"c:\" == FileUtil::ParentDir(path)");
    }
};

class RemoveSubDirsCheck : public SelfCheck {
public:
    using SelfCheck::SelfCheck;
    void body(SelfCheckResult& result) override {
        CStringArray folders;
        for (const char* path :
             {"c:/qvd/one", "c:/qvd/one", "c:/qvd/one", "c:/qvd/one/two", "c:/qvd/one/two/three",
              "c:/qvd/two", "c:/qvd/two", "c:/qvd/two", "c:/qvd/two/two", "c:/qvd/two/two/three",
              "c:/qvd/one", "c:/qvd/onetwo", "c:/qvd/onetwothree", "c:/qvd/onetwothree/four/five"})
            folders.Add(path);
        FileUtil::RemoveSubDirs(folders);
        static const char* const expected[] = {"c:/qvd/one", "c:/qvd/onetwo", "c:/qvd/onetwothree",
                                               "c:/qvd/two"};
        static const char* const conditions[] = {
            "\"c:/qvd/one\" == tmp", "\"c:/qvd/onetwo\" == tmp", "\"c:/qvd/onetwothree\" == tmp",
            "\"c:/qvd/two\" == tmp"};
        for (int ctr = 0; ctr < folders.GetSize() && ctr < 4; ++ctr) {
            const CString tmp = folders[ctr];
            SELF_CHECK(result, expected[ctr] == tmp, conditions[ctr]);
        }
    }
};

BaseNameCheck baseNameCheck("FileUtils");
DirNameCheck dirNameCheck("FileUtils");
MkDirsCheck mkDirsCheck("FileUtil");
FileToStringCheck fileToStringCheck("FileUtilFileToString");
IsParentPathCheck isParentPathCheck("FileUtil");
ParentDirCheck parentDirCheck("FileUtil");
RemoveSubDirsCheck removeSubDirsCheck("FileUtil");

}  // namespace
