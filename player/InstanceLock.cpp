#include "player/InstanceLock.h"

#include <fcntl.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstdlib>
#include <cstring>

#include "platform/FileOpen.h"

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
    const int fd = platform::openFile(path.c_str(), O_RDWR | O_CREAT | O_CLOEXEC, 0666);
    if (fd < 0) {
        log += "lock file " + path + ": " + std::strerror(errno) + "\r\n";
        return kUnavailable;
    }
    // Every user's instance must be able to open the machine-wide file whatever the umask.
    fchmod(fd, 0666);
    if (flock(fd, LOCK_EX | LOCK_NB) != 0) {
        const int error = errno;
        close(fd);
        log += "lock file " + path + ": " + std::strerror(error) + "\r\n";
        return error == EWOULDBLOCK ? kHeldByOther : kUnavailable;
    }
    if (fd_ >= 0)
        close(fd_);
    fd_ = fd;
    return kTaken;
}

bool InstanceLock::acquire(const CString& machinePath, const CString& userPath, CString& log) {
    const Outcome machine = tryLock(machinePath, log);
    const Outcome user = machine == kUnavailable ? tryLock(userPath, log) : kUnavailable;
    return !anotherInstance(machine, user);
}

InstanceLock::~InstanceLock() {
    if (fd_ >= 0)
        close(fd_);
}
