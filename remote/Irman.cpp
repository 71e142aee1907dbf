#include "remote/Irman.h"

#include <cstring>
#include <thread>

#include "util/AppMessageBox.h"
#include "util/Logger.h"
#include "util/Misc.h"

namespace {

constexpr const char* kCaption = "serial i/o error";
constexpr int kReadBytes = 50;

void systemSleep(std::chrono::milliseconds ms) {
    std::this_thread::sleep_for(ms);
}

Irman::Sleeper sleeper = systemSleep;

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
    sleeper = s ? s : systemSleep;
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
    if (int e = port_.open(port, window(), message())) {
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
    struct Step {
        SerialPort::Line line;
        const char* what;
    };
    const Step drop[] = {{SerialPort::Line::ClearDtr, "unable to CLRDTR Irman "},
                         {SerialPort::Line::ClearRts, "unable to CLRRTS Irman "}};
    const Step raise[] = {{SerialPort::Line::SetDtr, "unable to SETDTR Irman "},
                          {SerialPort::Line::SetRts, "unable to SETRTS Irman "}};
    for (const Step& step : drop) {
        if (int e = port_.lineControl(step.line)) {
            reportError(step.what, e);
            return FALSE;
        }
    }
    sleeper(std::chrono::milliseconds(200));
    for (const Step& step : raise) {
        if (int e = port_.lineControl(step.line)) {
            reportError(step.what, e);
            return FALSE;
        }
    }
    sleeper(std::chrono::milliseconds(100));
    if (int e = port_.purge())
        reportError("unable to PurgeComm ", e);
    port_.write("I");
    sleeper(std::chrono::milliseconds(2));
    port_.write("R");
    ready_ = false;
    return TRUE;
}

void Irman::close() {
    port_.close();
    setOpen(false);
}

int Irman::read(WPARAM, LPARAM, int* index) {
    *index = -1;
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
