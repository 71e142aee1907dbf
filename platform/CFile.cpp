#include "platform/CFile.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstdio>
#include <cstring>

#include "platform/FileOpen.h"
#include "platform/PathName.h"
#include "platform/PlatformLog.h"

BOOL CFile::Open(const char* path, UINT flags) {
    Close();
    path_ = path;
    error_.Empty();
    if ((flags & 0x3) == modeRead && !(flags & modeCreate))
        return openForReading(path);
    int oflags = O_CLOEXEC;
    switch (flags & 0x3) {
        case modeWrite:
            oflags |= O_WRONLY;
            break;
        case modeReadWrite:
            oflags |= O_RDWR;
            break;
        default:
            oflags |= O_RDONLY;
            break;
    }
    if (flags & modeCreate) {
        oflags |= O_CREAT;
        if (!(flags & modeNoTruncate))
            oflags |= O_TRUNC;
    }
    if (flags & modePrivate) {
        fd_ = platform::openOwnFile(path, oflags, error_);
        return fd_ >= 0 ? TRUE : FALSE;
    }
    fd_ = platform::openFile(path, oflags, 0666);
    if (fd_ < 0) {
        fail("open");
        return FALSE;
    }
    struct stat st {};
    if (fstat(fd_, &st) == 0 && S_ISDIR(st.st_mode)) {
        ::close(fd_);
        fd_ = -1;
        errno = EISDIR;
        fail("open");
        return FALSE;
    }
    return TRUE;
}

BOOL CFile::openForReading(const char* path) {
    struct stat st {};
    CString why;
    fd_ = platform::openRegularFile(path, st, why);
    if (fd_ >= 0)
        return TRUE;
    if (st.st_mode == 0) {
        fail("open");
        return FALSE;
    }
    // Many readers drop the reason of a failed open (a missing file is usual for them); this
    // one is not, so the platform log gets it.
    error_.Format("open %s: not a regular file", path);
    platform::logLine(error_);
    errno = EINVAL;
    return FALSE;
}

void CFile::Close() {
    if (fd_ >= 0) {
        ::close(fd_);
        fd_ = -1;
    }
}

UINT CFile::Read(void* buffer, UINT count) {
    if (fd_ < 0)
        return 0;
    auto* p = static_cast<char*>(buffer);
    UINT done = 0;
    while (done < count) {
        ssize_t n = ::read(fd_, p + done, count - done);
        if (n < 0 && errno == EINTR)
            continue;
        if (n < 0) {
            fail("read");
            break;
        }
        if (n == 0)
            break;
        done += static_cast<UINT>(n);
    }
    return done;
}

BOOL CFile::Write(const void* buffer, UINT count) {
    if (fd_ < 0)
        return FALSE;
    const auto* p = static_cast<const char*>(buffer);
    UINT done = 0;
    while (done < count) {
        ssize_t n = ::write(fd_, p + done, count - done);
        if (n < 0 && errno == EINTR)
            continue;
        if (n <= 0) {
            if (n == 0)
                errno = ENOSPC;
            fail("write");
            return FALSE;
        }
        done += static_cast<UINT>(n);
    }
    return TRUE;
}

BOOL CFile::Sync() {
    if (fd_ < 0)
        return FALSE;
    if (fsync(fd_) != 0) {
        fail("sync");
        return FALSE;
    }
    return TRUE;
}

int64_t CFile::Seek(int64_t offset, UINT from) {
    if (fd_ < 0)
        return -1;
    const int whence = from == end ? SEEK_END : from == current ? SEEK_CUR : SEEK_SET;
    const off_t at = lseek(fd_, static_cast<off_t>(offset), whence);
    if (at < 0)
        fail("seek");
    return static_cast<int64_t>(at);
}

int64_t CFile::GetPosition() const {
    return fd_ < 0 ? -1 : static_cast<int64_t>(lseek(fd_, 0, SEEK_CUR));
}

int64_t CFile::GetLength() const {
    struct stat st {};
    if (fd_ < 0 || fstat(fd_, &st) != 0)
        return -1;
    return static_cast<int64_t>(st.st_size);
}

BOOL CFile::SetLength(int64_t length) {
    if (fd_ < 0 || ftruncate(fd_, static_cast<off_t>(length)) != 0) {
        fail("truncate");
        return FALSE;
    }
    return TRUE;
}

CString CFile::GetFileName() const {
    return platform::baseName(path_);
}

void CFile::fail(const char* what) {
    const int err = errno;
    error_.Format("%s %s: %s", what, path_.c_str(), std::strerror(err));
    errno = err;
}

BOOL CFile::GetStatus(const char* path, CFileStatus& status) {
    struct stat st {};
    if (!path || stat(path, &st) != 0)
        return FALSE;
    status.m_ctime = CTime(st.st_ctime);
    status.m_mtime = CTime(st.st_mtime);
    status.m_atime = CTime(st.st_atime);
    status.m_size = static_cast<uint64_t>(st.st_size);
    status.m_attribute = S_ISDIR(st.st_mode) ? directory : normal;
    if (access(path, W_OK) != 0 && errno == EACCES)
        status.m_attribute |= readOnly;
    const char* slash = std::strrchr(path, '/');
    if ((slash ? slash[1] : path[0]) == '.')
        status.m_attribute |= hidden;
    status.m_szFullName = path;
    return TRUE;
}

BOOL CFile::Remove(const char* path) {
    return path && ::unlink(path) == 0;
}

BOOL CFile::Rename(const char* oldPath, const char* newPath) {
    return oldPath && newPath && ::rename(oldPath, newPath) == 0;
}
