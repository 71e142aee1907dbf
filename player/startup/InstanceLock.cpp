/*
 * Takes the lock in at most two tries and turns their outcomes into one answer. acquire() goes on
 * to the fallback path only when the first is kUnavailable; a successful tryLock() moves its lock
 * into lock_, where held() finds it.
 */
#include "player/startup/InstanceLock.h"

#include <cstdlib>
#include <utility>

#include "platform/PrivateFolder.h"

bool InstanceLock::anotherInstance(Outcome first, Outcome fallback) {
    // With both files unavailable the answer is false, so acquire() returns true although no lock
    // is held; held() tells the two cases apart.
    if (first != kUnavailable)
        return first == kHeldByOther;
    return fallback == kHeldByOther;
}

CString InstanceLock::sessionLockPath() {
    const char* runtime = std::getenv("XDG_RUNTIME_DIR");
    // An empty path is no error: tryLock() reports it as kUnavailable, which sends acquire() to
    // the fallback.
    return runtime && *runtime ? CString(runtime) + "/Jukovant.lock" : CString();
}

CString InstanceLock::privateLockPath() {
    // The cache folder: the lock is no setting and no data, and the folder is the user's own
    // on every desktop; a jukovant folder of its own keeps it closed to other users.
    const char* cache = std::getenv("XDG_CACHE_HOME");
    // A relative path is passed over, as the XDG rules ask, and HOME decides.
    if (cache && *cache == '/')
        return CString(cache) + "/jukovant/Jukovant.lock";
    const char* home = std::getenv("HOME");
    return home && *home ? CString(home) + "/.cache/jukovant/Jukovant.lock" : CString();
}

InstanceLock::Outcome InstanceLock::tryLock(const CString& path, CString& log) {
    const int slash = path.ReverseFind('/');
    // "Jukovant.lock" gives -1 and "/Jukovant.lock" gives 0: neither leaves a folder name to make.
    if (path.IsEmpty() || slash <= 0) {
        log += "lock file: no folder for it\r\n";
        return kUnavailable;
    }
    CString why;
    if (!platform::makePrivateFolder(path.Left(slash), why)) {
        log += "lock file " + path + ": " + why + "\r\n";
        return kUnavailable;
    }
    // A local lock, so that a failed try leaves lock_ as it was.
    platform::FileLock attempt;
    const platform::FileLock::Result result =
        attempt.lockFile(path.c_str(), platform::FileLock::Kind::kExclusive,
                         platform::FileLock::Wait::kTryOnly, platform::FileLock::Access::kPrivate);
    if (result != platform::FileLock::Result::kLocked) {
        log += "lock file " + path + ": " + attempt.errorText() + "\r\n";
        return result == platform::FileLock::Result::kBusy ? kHeldByOther : kUnavailable;
    }
    lock_ = std::move(attempt);
    return kTaken;
}

bool InstanceLock::acquire(const CString& firstPath, const CString& fallbackPath, CString& log) {
    const Outcome first = tryLock(firstPath, log);
    const Outcome fallback = first == kUnavailable ? tryLock(fallbackPath, log) : kUnavailable;
    return !anotherInstance(first, fallback);
}
