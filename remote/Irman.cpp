#include "remote/Irman.h"

#include <cstring>

#include "util/AppMessageBox.h"
#include "util/Logger.h"
#include "util/Misc.h"

namespace {

struct Step {
    SerialPort::Line line;
    const char* what;
};

constexpr const char* kPurgeStep = "unable to PurgeComm ";
constexpr const char* kCaption = "serial i/o error";
constexpr int kReadBytes = 50;

// Unset: the port's own pause, which a close cuts short.
Irman::Sleeper sleeper = nullptr;

void showError(const CString& text) {
    AppMessageBox(kCaption, text, TRUE, FALSE, 0);
}

}  // namespace

CString portStatusText(int status) {
    switch (status) {
        case -1:
            return "Unknown Error";
        case 0:
            return "Port Available";
        case 1:
            return "Not Available";
        case 2:
            return "In Use";
        default:
            return "unknown error";
    }
}

Irman::Irman() {
    setCodeLength(kCodeLength);
}

Irman::~Irman() {
    port_.close();
}

void Irman::setSleeper(Sleeper s) {
    sleeper = s;
}

BOOL Irman::init(CWnd* window, UINT message, const char*, int) {
    logger.log("Irman::init");
    return RemoteReceiver::init(window, message, kKeyPath, kFunctionCount);
}

void Irman::reportError(const char* what, int error) {
    CString text;
    text.Format("%s%s error [%d] %s", what, getPort().c_str(), error,
                Win32ErrorText(static_cast<DWORD>(error)).c_str());
    showError(text);
}

BOOL Irman::open() {
    if (isOpen())
        return TRUE;
    const CString port = getPort();
    if (port.IsEmpty())
        return FALSE;
    // A port still held from an open that got no "OK" would check as in use by ourselves.
    port_.close();

    const int status = SerialPort::check(port);
    if (status != SerialPort::kAvailable) {
        showError(port + " " + portStatusText(status));
        return FALSE;
    }
    if (int e = port_.open(port)) {
        reportError("unable to open ", e);
        return FALSE;
    }
    if (int e = port_.setup()) {
        reportError("unable to Setup ", e);
        return FALSE;
    }
    if (int e = port_.handshakeOff()) {
        reportError("unable to Setup HandshakeOff ", e);
        return FALSE;
    }
    if (int e = port_.timeoutsNonBlocking()) {
        reportError("unable to Setup TimeoutNonblocking", e);
        return FALSE;
    }
    const Step drop[] = {{SerialPort::Line::ClearDtr, "unable to CLRDTR Irman "},
                         {SerialPort::Line::ClearRts, "unable to CLRRTS Irman "}};
    for (const Step& step : drop) {
        if (int e = port_.lineControl(step.line)) {
            reportError(step.what, e);
            return FALSE;
        }
    }
    // The waits of the wake-up run on the port's listener, never on this thread.
    ready_ = false;
    failedStep_ = nullptr;
    port_.startListening(window(), message(), [this](SerialPort& p) { return wakeUp(p); });
    return TRUE;
}

int Irman::wakeUp(SerialPort& port) {
    const Step raise[] = {{SerialPort::Line::SetDtr, "unable to SETDTR Irman "},
                          {SerialPort::Line::SetRts, "unable to SETRTS Irman "}};
    if (!pause(port, std::chrono::milliseconds(200)))
        return 0;
    for (const Step& step : raise) {
        if (int e = port.lineControl(step.line)) {
            failedStep_ = step.what;
            return e;
        }
    }
    if (!pause(port, std::chrono::milliseconds(100)))
        return 0;
    if (int e = port.purge()) {
        failedStep_ = kPurgeStep;  // said, and the wake-up goes on
        port.postNotice(SerialPort::kEventWakeUpFailed | (static_cast<WPARAM>(e) << 16));
    }
    port.write("I");
    if (!pause(port, std::chrono::milliseconds(2)))
        return 0;
    port.write("R");
    return 0;
}

bool Irman::pause(SerialPort& port, std::chrono::milliseconds time) {
    if (!sleeper)
        return port.pause(time);
    sleeper(time);
    return port.pause(std::chrono::milliseconds(0));
}

void Irman::close() {
    port_.close();
    setOpen(false);
}

int Irman::read(WPARAM wParam, LPARAM, int* index) {
    *index = -1;
    if ((wParam & 0xFFFF) & SerialPort::kEventWakeUpFailed) {
        const char* step = failedStep_.load();
        reportError(step ? step : "unable to wake ", static_cast<int>(wParam >> 16));
        if (step != kPurgeStep)
            port_.close();
        return 0;
    }
    char buffer[kReadBytes];
    const int count = port_.read(buffer, kReadBytes);
    int found = -1;
    if (count == kCodeLength) {
        found = lookup(reinterpret_cast<const BYTE*>(buffer));
    } else if (!ready_ && count == 2 && std::memcmp(buffer, "OK", 2) == 0) {
        ready_ = true;
        setOpen(true);
        logger.log("Irman ready on", getPort());
    }
    // Counts other than a code (two codes at once, a partial code, noise) give no key.
    *index = filterKey(found);
    return 0;
}

void Irman::setPort(const CString& port) {
    close();
    RemoteReceiver::setPort(port);
}
