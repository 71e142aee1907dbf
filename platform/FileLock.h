// An advisory whole-file lock (flock) held while the object lives.
//
// The lock belongs to the open file, not to the process: two separate opens of one file
// exclude each other even within one process, while a duplicated or inherited descriptor
// shares the lock of the one it came from. The kernel drops the lock when the last descriptor
// of that open file closes, so a process that ends, however it ends, leaves no lock behind.
// Only other users of flock are held off; a plain open, read or write is never refused.
//
// lock() borrows a descriptor that the caller keeps open at least until release(); do not
// close it first, or the release may reach another file that was given the same number.
// lockFile() opens (creating) the file itself and closes it on release. A wait that a signal
// interrupts is resumed. Failures are results, with the errno in error() and its text in
// errorText(). One object serves one thread at a time.
#pragma once

#include <chrono>
#include <functional>
#include <string>

namespace platform {

class FileLock {
public:
    enum class Kind { kShared, kExclusive };
    enum class Wait { kBlock, kTryOnly };
    // Which file lockFile() takes. Either way one it creates is its owner's only (0600, less
    // what the umask takes) and a lock file is never made open to other users.
    //   kOwner: a regular file at path, whoever owns it (a store shared by several users); a
    //     symbolic link there is set aside and the file made anew (openOwnFile), anything but a
    //     regular file is refused (kOpenFailed).
    //   kPrivate: only the caller's own regular file: a symbolic link is not followed, and a
    //     file of another user, a FIFO or a device is refused (kOpenFailed), so that a file
    //     planted in a folder that others may write to is never used or changed.
    enum class Access { kOwner, kPrivate };
    enum class Result {
        kLocked,
        kBusy,        // kTryOnly, and another open file holds a lock in the way
        kOpenFailed,  // lockFile() could not open the file
        kLockFailed,  // flock refused for another reason
    };

    FileLock() = default;
    FileLock(FileLock&& other) noexcept;
    FileLock& operator=(FileLock&& other) noexcept;
    FileLock(const FileLock&) = delete;
    FileLock& operator=(const FileLock&) = delete;
    ~FileLock() { release(); }

    // A lock already held by this object is released first. On failure nothing is held.
    Result lock(int fd, Kind kind, Wait wait);
    // How lockWithin pauses between its tries; a test passes one that only counts.
    using Pause = std::function<void(std::chrono::milliseconds)>;
    // lock() for a lock other users can hold, waited on for limit at most: tried at once,
    // then again after pauses that grow from 10 to 100 ms, until they add up to limit; kBusy
    // (with the time waited in errorText()) when the holder kept it that long. A null pause
    // sleeps.
    Result lockWithin(int fd, Kind kind, std::chrono::milliseconds limit,
                      const Pause& pause = nullptr);
    // Opens path for reading and writing (created when missing), close-on-exec, and locks it.
    // A file that kPrivate refuses gives kOpenFailed with the reason in errorText().
    Result lockFile(const char* path, Kind kind, Wait wait, Access access);
    // Harmless when nothing is held.
    void release();

    bool held() const { return fd_ >= 0; }
    // 0 after a call that succeeded.
    int error() const { return error_; }
    const std::string& errorText() const { return errorText_; }

private:
    Result fail(Result result, int error);
    Result fail(Result result, int error, const char* text);
    // Whether the open file fd is the caller's own regular file; the reason is kept when not.
    bool ownRegularFile(int fd);

    int fd_ = -1;
    bool ownsFd_ = false;
    int error_ = 0;
    std::string errorText_;
};

}  // namespace platform
