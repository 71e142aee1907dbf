// Ends a running screen saver and resets the idle timer after a remote key: the person at the
// remote is watching. XdgScreenSaver runs "xdg-screensaver reset" where it is installed and
// does nothing elsewhere. User-interface thread.
#pragma once

#include "platform/CString.h"

class ScreenSaver {
public:
    virtual ~ScreenSaver() = default;
    virtual void reset() = 0;
};

class XdgScreenSaver : public ScreenSaver {
public:
    // program: the tool's path; found on PATH when empty.
    explicit XdgScreenSaver(const CString& program = "");
    // Starts the tool without waiting for it (its child is reaped by a detached wait).
    void reset() override;
    bool available() const { return !program_.IsEmpty(); }

private:
    CString program_;
};
