/*
 * Runs a serial remote control receiver across two threads. The user-interface thread opens and
 * sets up the port in startPort(), while the port's listener runs wakeUp() and posts notices to
 * PortNotices. That hands each notice to portNotice(), which reads the bytes, looks the code up
 * and tells the window. The receiver counts as open only when "OK" arrives there, not when open()
 * returns. After a hang-up, deviceLost() starts a timer whose tryAgain() goes through startPort()
 * again. failedStep_ is the one member that wakeUp() writes, so it is atomic.
 */
#include "remote/Irman.h"

#include <cstring>

#include "util/AppMessageBox.h"
#include "util/FileUtil.h"
#include "util/Logger.h"
#include "util/Misc.h"

namespace {

struct Step {
    SerialPort::Line line;
    const char* what;
};

// portNotice() compares the pointer, not the text, so wakeUp() must store this very constant for
// the port to stay open after a failed purge.
constexpr const char* kPurgeStep = "unable to PurgeComm ";
constexpr const char* kCaption = "serial i/o error";
// Room for more than one code: two codes waiting together read as 12 bytes and are turned down by
// their count, where a 6-byte buffer would pass the first one as a key.
constexpr int kReadBytes = 50;

// Unset: the port's own pause, which a close cuts short.
Irman::Sleeper sleeper = nullptr;

constexpr std::chrono::milliseconds kRetryInterval(1000);
std::chrono::milliseconds retryInterval = kRetryInterval;

void showError(const CString& text) {
    AppMessageBox(kCaption, text, TRUE, FALSE, 0);
}

}  // namespace

// The receiver's own message port: the listener's notices come here, never to the window.
class Irman::PortNotices : public CWnd {
public:
    explicit PortNotices(Irman& irman) : CWnd(nullptr), irman_(irman) {}

protected:
    LRESULT onAppMessage(const AppMessage& message) override {
        CString news;
        // Even a notice without a key is posted on, with function -1, because the window's message
        // may carry news or just mark a change of state.
        const Key key = irman_.portNotice(message.wParam, news);
        if (!irman_.post(key.function, news, key.repeat))
            logger.log("Irman: the window is gone");
        return 0;
    }

private:
    Irman& irman_;
};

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

Irman::Irman() : notices_(std::make_unique<PortNotices>(*this)) {
    setCodeLength(kCodeLength);
}

// Members are destroyed in reverse order, so notices_ and failedStep_ would go before port_.
// Closing here ends the listener while both still exist.
Irman::~Irman() {
    port_.close();
}

void Irman::setSleeper(Sleeper s) {
    sleeper = s;
}

// Zero and negative values both restore the default. A timer already running keeps its old
// interval, since the value is read when deviceLost() starts it.
void Irman::setRetryInterval(std::chrono::milliseconds interval) {
    retryInterval = interval.count() > 0 ? interval : kRetryInterval;
}

// The key path and key count passed in are ignored in favour of the receiver's own.
BOOL Irman::init(CWnd* window, UINT message, const char*, int) {
    logger.log("Irman::init");
    return RemoteReceiver::init(window, message, kKeyPath, kFunctionCount);
}

CString Irman::errorText(const char* what, int error) const {
    CString text;
    text.Format("%s%s error [%d] %s", what, getPort().c_str(), error,
                Win32ErrorText(static_cast<DWORD>(error)).c_str());
    return text;
}

// TRUE means that the port is set up and the wake-up has started. Called again before the "OK", it
// finds isOpen() still false and starts the port afresh.
BOOL Irman::open() {
    if (isOpen())
        return TRUE;
    if (getPort().IsEmpty())
        return FALSE;
    // An open by hand ends the tries after a lost device.
    if (retry_)
        retry_->stop();
    cameBack_ = false;
    if (const CString failure = startPort(false); !failure.IsEmpty()) {
        showError(failure);
        return FALSE;
    }
    return TRUE;
}

CString Irman::startPort(bool quiet) {
    const CString port = getPort();
    // A port still held from an open that got no "OK" would check as in use by ourselves.
    port_.close();
    const int status = SerialPort::check(port, quiet);
    if (status != SerialPort::kAvailable)
        return port + " " + portStatusText(status);
    if (int e = port_.open(port))
        return errorText("unable to open ", e);
    struct Setting {
        int (SerialPort::*apply)();
        const char* what;
    };
    // Each setting is a member function paired with its error text, so one loop can close the port
    // and name the step for whichever fails.
    const Setting settings[] = {
        {&SerialPort::setup, "unable to Setup "},
        {&SerialPort::handshakeOff, "unable to Setup HandshakeOff "},
        {&SerialPort::timeoutsNonBlocking, "unable to Setup TimeoutNonblocking"}};
    for (const Setting& setting : settings) {
        if (int e = (port_.*setting.apply)()) {
            port_.close();
            return errorText(setting.what, e);
        }
    }
    // Only the drop happens here; wakeUp() raises both lines again after 200 ms on the listener.
    const Step drop[] = {{SerialPort::Line::ClearDtr, "unable to CLRDTR Irman "},
                         {SerialPort::Line::ClearRts, "unable to CLRRTS Irman "}};
    for (const Step& step : drop) {
        if (int e = port_.lineControl(step.line)) {
            port_.close();
            return errorText(step.what, e);
        }
    }
    // The waits of the wake-up run on the port's listener, never on this thread.
    ready_ = false;
    // Reset before the listener starts, because wakeUp() may set it at once; a step left from an
    // earlier open would name the wrong failure.
    failedStep_ = nullptr;
    port_.startListening(notices_->windowId(), message(),
                         [this](SerialPort& p) { return wakeUp(p); });
    return "";
}

int Irman::wakeUp(SerialPort& port) {
    const Step raise[] = {{SerialPort::Line::SetDtr, "unable to SETDTR Irman "},
                          {SerialPort::Line::SetRts, "unable to SETRTS Irman "}};
    // A pause that returns false means that the port is being closed, which is no failure, so the
    // wake-up ends with 0 and no notice of a failed step.
    if (!pause(port, std::chrono::milliseconds(200)))
        return 0;
    for (const Step& step : raise) {
        if (int e = port.lineControl(step.line)) {
            // Stored before the return, so that the name is in place when portNotice() handles the
            // failure.
            failedStep_ = step.what;
            return e;
        }
    }
    if (!pause(port, std::chrono::milliseconds(100)))
        return 0;
    if (int e = port.purge()) {
        failedStep_ = kPurgeStep;  // said, and the wake-up goes on
        // The errno travels above the 16 event bits: error 5 is sent as 5 << 16, or 0x50000, plus
        // the event, and portNotice() gets it back with notice >> 16.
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
    // A replaced sleeper knows nothing of the port, so a pause of zero length still asks whether a
    // close came meanwhile.
    return port.pause(std::chrono::milliseconds(0));
}

// Stopping the timer matters as much as closing the port: the next tick would otherwise open it
// again.
void Irman::close() {
    if (retry_)
        retry_->stop();
    cameBack_ = false;
    port_.close();
    setOpen(false);
}

// Failure events are handled first and return without reading. Otherwise one read decides: 6 bytes
// are looked up as a code, and "OK" counts only while the device is not ready. In every other case
// found stays -1, which take() gets as no key.
RemoteReceiver::Key Irman::portNotice(WPARAM notice, CString& news) {
    const WPARAM event = notice & 0xFFFF;
    if (event & SerialPort::kEventWakeUpFailed) {
        const char* step = failedStep_.load();
        showError(errorText(step ? step : "unable to wake ", static_cast<int>(notice >> 16)));
        if (step != kPurgeStep)
            port_.close();
        return {};
    }
    if (event & SerialPort::kEventError) {
        news = deviceLost();
        return {};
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
        if (cameBack_) {
            cameBack_ = false;
            logger.write("Irman: the remote control receiver is back on", getPort());
            news = "Remote control receiver back on " + getPort();
        }
    }
    // Counts other than a code (two codes at once, a partial code, noise) give no key. The
    // device sends a held button's code again and again.
    return take(found, Hold::kUnknown);
}

CString Irman::deviceLost() {
    // The listener has posted its last notice; closing joins it at once.
    port_.close();
    ready_ = false;
    setOpen(false);
    // Forgotten at each loss, so that a failure is logged again even when its text equals the last
    // one of an earlier loss.
    lastTryFailure_ = "";
    logger.write("Irman: the remote control receiver on", getPort(),
                 "is gone; the port is tried again until it is back");
    // The timer is made and connected once; later losses only restart it.
    if (!retry_) {
        retry_ = std::make_unique<QTimer>();
        QObject::connect(retry_.get(), &QTimer::timeout, [this] { tryAgain(); });
    }
    retry_->start(static_cast<int>(retryInterval.count()));
    return "Remote control receiver lost on " + getPort();
}

void Irman::tryAgain() {
    // A device that is not there yet is the usual case and goes unlogged; a port that is
    // there but fails is logged once for each new failure.
    if (!FileUtil::Exists(SerialPort::devicePath(getPort())))
        return;
    const CString failure = startPort(true);
    if (!failure.IsEmpty()) {
        if (failure != lastTryFailure_)
            logger.write("Irman: the port is back but failed:", failure);
        lastTryFailure_ = failure;
        return;
    }
    // The tries end when the port opens, before the device has answered. The "OK" is handled on
    // this same thread, so it cannot be seen before cameBack_ is set.
    retry_->stop();
    cameBack_ = true;
    logger.log("Irman: the port opened again; waking the device", getPort());
}

void Irman::setPort(const CString& port) {
    close();
    RemoteReceiver::setPort(port);
}
