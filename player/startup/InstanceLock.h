// The single-instance check: a lock file held with flock for the life of the process. The file
// is the user's own, so the check is per user (per session where the session has a runtime
// folder): $XDG_RUNTIME_DIR/Jukovant.lock, else, or when that cannot be used,
// <cache>/jukovant/Jukovant.lock, <cache> being $XDG_CACHE_HOME or ~/.cache. The folder of a
// lock file is made (mode 0700) when missing and must be the user's own and closed to other
// users; the file is never followed through a symbolic link, a file of another user is
// refused, and nothing makes it writable for others. A lock already held by another running
// process counts as another instance, whichever of the two files it is on, so a second
// instance is never missed. The kernel drops the lock when the process ends, however it ends;
// nothing is removed. Any thread, once.
#pragma once

#include "platform/CString.h"
#include "platform/FileLock.h"

class InstanceLock {
public:
    enum Outcome { kTaken, kHeldByOther, kUnavailable };

    // The two files' outcomes decide: another instance runs when the file in use is held.
    // The fallback file's outcome counts only when the first file was unavailable.
    static bool anotherInstance(Outcome first, Outcome fallback);

    // Tries the first file, then, when it is unavailable, the fallback. The text of what
    // happened goes to log (each step, with the reason).
    bool acquire(const CString& firstPath, const CString& fallbackPath, CString& log);
    // The program's files: $XDG_RUNTIME_DIR/Jukovant.lock ("" without XDG_RUNTIME_DIR) and
    // <cache>/jukovant/Jukovant.lock ("" with neither XDG_CACHE_HOME nor HOME).
    static CString sessionLockPath();
    static CString privateLockPath();

    bool held() const { return lock_.held(); }

private:
    Outcome tryLock(const CString& path, CString& log);

    platform::FileLock lock_;
};
