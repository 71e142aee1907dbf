/*
 * Writes a byte string to a path in a way chosen by what is found there. A missing name or a
 * regular file goes through writeFileAtomically; standard output, a FIFO or a terminal of ours is
 * written directly, and anything else is refused. Failures return false with the reason in error.
 */
#include "platform/OutputFile.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <sys/sysmacros.h>
#include <unistd.h>

#include <cerrno>
#include <cstdio>
#include <cstring>

#include "platform/AtomicFile.h"
#include "platform/FileOpen.h"
#include "platform/PathName.h"

namespace platform {
namespace {

bool sameFile(const struct stat& a, const struct stat& b) {
    return a.st_dev == b.st_dev && a.st_ino == b.st_ino;
}

// Whether the character device is the terminal of one of the standard streams, or the
// controlling terminal (/dev/tty).
bool isOurTerminal(const struct stat& st) {
    // Device 5:0 is /dev/tty itself, whose number differs from the terminal it stands for, so the
    // loop would miss it.
    if (major(st.st_rdev) == 5 && minor(st.st_rdev) == 0)
        return true;
    for (int fd = 0; fd <= 2; ++fd) {
        struct stat stream {};
        if (fstat(fd, &stream) == 0 && S_ISCHR(stream.st_mode) && stream.st_rdev == st.st_rdev &&
            isatty(fd))
            return true;
    }
    return false;
}

bool writeAll(int fd, std::string_view bytes) {
    while (!bytes.empty()) {
        const ssize_t n = ::write(fd, bytes.data(), bytes.size());
        if (n < 0 && errno == EINTR)
            continue;
        if (n <= 0)
            return false;
        // A write may take only part: 4 of 10 bytes leaves 6 for the next round.
        bytes.remove_prefix(static_cast<size_t>(n));
    }
    return true;
}

bool fail(CString& error, const char* path, const char* what) {
    error.Format("cannot write %s: %s", path, what);
    return false;
}

// Writes into the FIFO or terminal at path, which must still be one once opened.
bool writeInPlace(const char* path, const struct stat& seen, std::string_view bytes,
                  CString& error) {
    const int fd = openFile(path, O_WRONLY | O_CLOEXEC | O_NOCTTY);
    if (fd < 0)
        return fail(error, path, std::strerror(errno));
    struct stat st {};
    // The name may lead elsewhere since the caller's stat; a mismatch sets no errno, hence ESTALE.
    bool ok = fstat(fd, &st) == 0 && sameFile(st, seen);
    if (!ok)
        errno = ESTALE;
    ok = ok && writeAll(fd, bytes);
    // Kept because close may overwrite errno.
    const int err = errno;
    if (::close(fd) != 0 && ok)
        return fail(error, path, std::strerror(errno));
    return ok || fail(error, path, std::strerror(err));
}

}  // namespace

bool writeOutputFile(const char* path, std::string_view bytes, CString& error) {
    struct stat link {};
    // lstat, so that ENOENT means no entry at all, not a dangling link.
    if (lstat(path, &link) != 0) {
        if (errno != ENOENT)
            return fail(error, path, std::strerror(errno));
        return writeFileAtomically(path, bytes, &error, FileOwner::kUser);
    }
    struct stat st {};
    if (stat(path, &st) != 0)
        return fail(error, path, "it is a symbolic link to nothing");
    struct stat out {};
    // Tested before the file type: a regular file that stdout is redirected to is written through
    // the open descriptor, not replaced.
    if (fstat(STDOUT_FILENO, &out) == 0 && sameFile(st, out)) {
        // Text still in stdio's buffer must precede bytes written straight to the descriptor.
        std::fflush(stdout);
        return writeAll(STDOUT_FILENO, bytes) || fail(error, path, std::strerror(errno));
    }
    if (S_ISREG(st.st_mode))
        return writeFileAtomically(resolvedPath(path), bytes, &error, FileOwner::kUser);
    if (S_ISFIFO(st.st_mode) || (S_ISCHR(st.st_mode) && isOurTerminal(st)))
        return writeInPlace(path, st, bytes, error);
    return fail(error, path, "it is no regular file, FIFO or terminal, and is left as it is");
}

}  // namespace platform
