// Recursive lock: the thread that holds it may take it again.
#pragma once

#include <mutex>

#include "platform/WinTypes.h"

class CCriticalSection {
public:
    BOOL Lock() {
        mutex_.lock();
        return TRUE;
    }
    BOOL Unlock() {
        mutex_.unlock();
        return TRUE;
    }

private:
    std::recursive_mutex mutex_;
};

// Holds a CCriticalSection for its lifetime (or from Lock to Unlock).
class CSingleLock {
public:
    explicit CSingleLock(CCriticalSection* section, BOOL initialLock = FALSE) : section_(section) {
        if (initialLock)
            Lock();
    }
    CSingleLock(const CSingleLock&) = delete;
    CSingleLock& operator=(const CSingleLock&) = delete;
    ~CSingleLock() { Unlock(); }
    BOOL Lock() {
        if (!locked_ && section_)
            locked_ = section_->Lock();
        return locked_;
    }
    BOOL Unlock() {
        if (locked_)
            section_->Unlock();
        locked_ = FALSE;
        return TRUE;
    }
    BOOL IsLocked() const { return locked_; }

private:
    CCriticalSection* section_;
    BOOL locked_ = FALSE;
};
