#include "platform/AtomicFile.h"

#include <fcntl.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstdlib>
#include <cstring>
#include <string>
#include <vector>

#include "platform/FileOpen.h"
#include "platform/LinkAside.h"
#include "platform/PathName.h"
#include "platform/TempLeftovers.h"

namespace platform {
namespace {

CString folderOf(const CString& path) {
    const CString folder = parentFolder(path);
    return folder.IsEmpty() ? CString(".") : folder;
}

void syncFolder(const CString& folder) {
    const int fd = platform::openFile(folder, O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    if (fd >= 0) {
        fsync(fd);
        ::close(fd);
    }
}

}  // namespace

AtomicFile::AtomicFile(const char* path, FileOwner owner) : path_(path), owner_(owner) {}

AtomicFile::~AtomicFile() {
    discard();
}

bool AtomicFile::open() {
    discard();
    failed_ = false;
    prepared_ = false;
    std::string pattern = path_.str() + ".tmp-XXXXXX";
    std::vector<char> name(pattern.begin(), pattern.end());
    name.push_back('\0');
    fd_ = platform::makeTemporaryFile(name.data(), O_CLOEXEC);
    if (fd_ < 0)
        return fail("create a temporary file for");
    temp_ = name.data();
    // Held until the name is gone: see holdFd_. A file only just made is locked by no one.
    holdFd_ = fcntl(fd_, F_DUPFD_CLOEXEC, 0);
    if (holdFd_ >= 0)
        flock(holdFd_, LOCK_EX | LOCK_NB);
    // Keep the permissions of the file being replaced. A symbolic link at the path is replaced
    // by the rename, not its target, so the target's permissions are no model for the new file.
    struct stat st {};
    mode_t mode = 0600;
    if (mode_) {
        mode = *mode_;
    } else if (lstat(path_, &st) == 0 && S_ISREG(st.st_mode)) {
        mode = st.st_mode & 07777;
    } else if (owner_ == FileOwner::kUser) {
        const mode_t mask = umask(0);
        umask(mask);
        mode = 0666 & ~mask;
    }
    fchmod(fd_, mode);
    return true;
}

bool AtomicFile::openWritable() {
    discard();
    if (!mayWrite(path_)) {
        failed_ = true;
        return fail("write");
    }
    removeLeftoverTemporariesOf(path_);
    return open();
}

bool mayWrite(const char* path, CString* error) {
    // The effective ids decide, as they do for an open() for writing.
    if (faccessat(AT_FDCWD, path, W_OK, AT_EACCESS) == 0 || errno == ENOENT)
        return true;
    if (error)
        error->Format("cannot write %s: %s", path, std::strerror(errno));
    return false;
}

bool AtomicFile::write(const void* data, size_t size) {
    if (fd_ < 0 || failed_)
        return false;
    const auto* p = static_cast<const char*>(data);
    while (size > 0) {
        ssize_t n = ::write(fd_, p, size);
        if (n < 0 && errno == EINTR)
            continue;
        if (n <= 0) {
            if (n == 0)
                errno = ENOSPC;
            failed_ = true;
            return fail("write");
        }
        p += n;
        size -= static_cast<size_t>(n);
    }
    return true;
}

bool AtomicFile::prepare() {
    if (prepared_)
        return true;
    if (fd_ < 0 || failed_) {
        discard();
        return false;
    }
    if (fsync(fd_) != 0) {
        fail("sync");
        discard();
        return false;
    }
    const int fd = fd_;
    fd_ = -1;
    if (::close(fd) != 0) {
        fail("close");
        discard();
        return false;
    }
    prepared_ = true;
    return true;
}

bool AtomicFile::commit() {
    if (!prepare())
        return false;
    prepared_ = false;
    CString changed;
    if (expected_ && !holdsSameFile(path_, *expected_, changed)) {
        error_ = changed + "; it is left as it is";
        discard();
        return false;
    }
    const bool renamed = owner_ == FileOwner::kProgram ? renameOverOwnFile(temp_, path_)
                                                       : ::rename(temp_, path_) == 0;
    if (!renamed) {
        fail("rename the temporary file over");
        discard();
        return false;
    }
    temp_.Empty();
    releaseHold();
    syncFolder(folderOf(path_));
    return true;
}

void AtomicFile::discard() {
    prepared_ = false;
    if (fd_ >= 0) {
        ::close(fd_);
        fd_ = -1;
    }
    if (!temp_.IsEmpty()) {
        ::unlink(temp_);
        temp_.Empty();
    }
    releaseHold();
}

void AtomicFile::releaseHold() {
    if (holdFd_ >= 0) {
        ::close(holdFd_);
        holdFd_ = -1;
    }
}

bool AtomicFile::fail(const char* what) {
    error_.Format("cannot %s %s: %s", what, path_.c_str(), std::strerror(errno));
    return false;
}

bool writeFileAtomically(const char* path, std::string_view bytes, CString* error,
                         FileOwner owner) {
    AtomicFile file(path, owner);
    const bool ok = file.open() && file.write(bytes) && file.commit();
    if (!ok && error)
        *error = file.error();
    return ok;
}

bool readWholeFile(const char* path, std::string& bytes, CString* error) {
    CFile file;
    if (!file.Open(path, CFile::modeRead)) {
        if (error)
            *error = file.GetError();
        return false;
    }
    std::string out;
    char chunk[65536];
    for (;;) {
        const UINT n = file.Read(chunk, sizeof chunk);
        if (!file.GetError().IsEmpty()) {
            if (error)
                *error = file.GetError();
            return false;
        }
        if (n == 0)
            break;
        out.append(chunk, n);
    }
    bytes = std::move(out);
    return true;
}

bool readOwnFile(const char* path, std::string& bytes, CString& error) {
    struct stat st {};
    const int fd = openRegularFile(path, st, error, Links::kRefuse);
    if (fd < 0)
        return false;
    std::string out;
    if (!readToEnd(fd, out)) {
        const int err = errno;
        error.Format("cannot read %s: %s", path, std::strerror(err));
        ::close(fd);
        errno = err;
        return false;
    }
    ::close(fd);
    bytes = std::move(out);
    return true;
}

namespace {

// Links from under a free name "<to>.tmp-XXXXXX" (the name the atomic saves use, so that a
// start removes one a crash left); that name, or "" with errno set.
CString linkBeside(const char* from, const char* to) {
    for (int attempt = 0; attempt < 10; ++attempt) {
        std::string pattern = std::string(to) + ".tmp-XXXXXX";
        // mkostemp only finds a free name; link(2) needs it free again, and refuses with
        // EEXIST should anyone take it in between, which makes another attempt.
        const int fd = makeTemporaryFile(pattern.data(), O_CLOEXEC);
        if (fd < 0)
            return CString();
        ::close(fd);
        ::unlink(pattern.c_str());
        if (::link(from, pattern.c_str()) == 0)
            return CString(pattern);
        if (errno != EEXIST)
            return CString();
    }
    return CString();
}

}  // namespace

bool copyFileAtomically(const char* from, const char* to, CString& error) {
    struct stat st {};
    if (lstat(from, &st) != 0) {
        error.Format("cannot keep %s as %s: %s", from, to, std::strerror(errno));
        return false;
    }
    if (!S_ISREG(st.st_mode)) {
        errno = S_ISLNK(st.st_mode) ? ELOOP : EINVAL;
        error.Format("cannot keep %s as %s: not a regular file", from, to);
        return false;
    }
    const CString linked = linkBeside(from, to);
    if (!linked.IsEmpty()) {
        if (renameOverOwnFile(linked, to)) {
            syncFolder(folderOf(CString(to)));
            return true;
        }
        const int err = errno;
        ::unlink(linked);
        error.Format("cannot keep %s as %s: %s", from, to, std::strerror(err));
        errno = err;
        return false;
    }
    // No hard links here (some file systems, or a file of another user where links to
    // those are protected): a copy serves as well, at the cost of writing it.
    std::string bytes;
    if (!readOwnFile(from, bytes, error))
        return false;
    return writeFileAtomically(to, bytes, &error);
}

}  // namespace platform
