#include "player/InstanceLock.h"

#include <cstdlib>
#include <utility>

bool InstanceLock::anotherInstance(Outcome machine, Outcome user) {
    if (machine != kUnavailable)
        return machine == kHeldByOther;
    return user == kHeldByOther;
}

CString InstanceLock::machineLockPath() {
    const char* tmp = std::getenv("TMPDIR");
    return CString(tmp && *tmp ? tmp : "/tmp") + "/Jukovant.lock";
}

CString InstanceLock::userLockPath() {
    const char* runtime = std::getenv("XDG_RUNTIME_DIR");
    return runtime && *runtime ? CString(runtime) + "/Jukovant.lock" : CString();
}

InstanceLock::Outcome InstanceLock::tryLock(const CString& path, CString& log) {
    if (path.IsEmpty()) {
        log += "lock file: no folder for it\r\n";
        return kUnavailable;
    }
    // Every user's instance must be able to open the machine-wide file whatever the umask.
    platform::FileLock attempt;
    const platform::FileLock::Result result =
        attempt.lockFile(path.c_str(), platform::FileLock::Kind::kExclusive,
                         platform::FileLock::Wait::kTryOnly, platform::FileLock::Access::kEveryone);
    if (result != platform::FileLock::Result::kLocked) {
        log += "lock file " + path + ": " + attempt.errorText() + "\r\n";
        return result == platform::FileLock::Result::kBusy ? kHeldByOther : kUnavailable;
    }
    lock_ = std::move(attempt);
    return kTaken;
}

bool InstanceLock::acquire(const CString& machinePath, const CString& userPath, CString& log) {
    const Outcome machine = tryLock(machinePath, log);
    const Outcome user = machine == kUnavailable ? tryLock(userPath, log) : kUnavailable;
    return !anotherInstance(machine, user);
}
