// The single-instance check: a lock file held with flock for the life of the process. The
// machine-wide file lives in the temporary folder; when it cannot be opened (another user
// made it and it is not ours to open) the per-user file in $XDG_RUNTIME_DIR takes its place.
// A lock already held by another running process counts as another instance, whichever of the
// two files it is on, so a second instance is never missed. The kernel drops the lock when
// the process ends, however it ends; nothing is removed. Any thread, once.
#pragma once

#include "platform/CString.h"
#include "platform/FileLock.h"

class InstanceLock {
public:
    enum Outcome { kTaken, kHeldByOther, kUnavailable };

    // The two files' outcomes decide: another instance runs when the file in use is held.
    // The per-user outcome counts only when the machine-wide file was unavailable.
    static bool anotherInstance(Outcome machine, Outcome user);

    // Tries the machine-wide file, then, when it is unavailable, the per-user one. The text of
    // what happened goes to log (each step, with the system's reason).
    bool acquire(const CString& machinePath, const CString& userPath, CString& log);
    // The program's files: <tmp>/Jukovant.lock and $XDG_RUNTIME_DIR/Jukovant.lock ("" without
    // XDG_RUNTIME_DIR).
    static CString machineLockPath();
    static CString userLockPath();

    bool held() const { return lock_.held(); }

private:
    Outcome tryLock(const CString& path, CString& log);

    platform::FileLock lock_;
};
