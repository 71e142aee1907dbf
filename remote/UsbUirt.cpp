/*
 * Receives codes from a USB-UIRT through a driver library loaded at run time. open() loads the
 * library, compares its version, opens the device and registers the callback, undoing the earlier
 * steps when one fails. The driver then calls receiveCallback(), which passes the code to the
 * current target's receive(), and from there it goes through lookup() and take() to post().
 * close() works in the opposite order: it stops delivery, closes the device and unloads the
 * library.
 */
#include "remote/UsbUirt.h"

#include <cerrno>
#include <cstdlib>
#include <cstring>
#include <mutex>

#include "platform/Paths.h"
#include "util/AppMessageBox.h"
#include "util/Logger.h"

namespace {

constexpr const char* kLibraryFile = "libuuirtdrv.so";

// Held by every callback for its whole run, and by whoever changes who it reports to; so
// once a receiver has stopped receiving under it, no callback is still inside that receiver.
std::mutex callbackLock;
// The receiver made last, or null. Callbacks go by this pointer and not by the one registered with
// the driver, so a late callback cannot touch a destroyed receiver.
UsbUirt* callbackTarget = nullptr;

void showError(const char* text) {
    AppMessageBox("Error", text, TRUE, FALSE, 0);
}

// Takes the errno that open() saved after the driver refused the device; a value that is none of
// the driver's codes gets the general text.
const char* openErrorText(int error) {
    switch (error) {
        case UUIRT_ERROR_NO_DLL:
            return "Unable to find USB-UIRT Driver. Please make sure driver is Installed!";
        case UUIRT_ERROR_NO_DEVICE:
            return "Unable to connect to USB-UIRT device!  Please ensure device is connected "
                   "to the computer!";
        case UUIRT_ERROR_NO_RESPONSE:
            return "Unable to communicate with USB-UIRT device!  Please check connections and "
                   "try again.  If you still have problems, try unplugging and reconnecting "
                   "your USB-UIRT.  If problem persists, contact Technical Support!";
        case UUIRT_ERROR_VERSION:
            return "Your USB-UIRT's firmware is not compatible with this API DLL. Please verify "
                   "you are running the latest API DLL and that you're using the latest version "
                   "of USB-UIRT firmware!  If problem persists, contact Technical Support!";
        default:
            return "Unable to initialize USB-UIRT (unknown error)!\n";
    }
}

}  // namespace

UsbUirt::UsbUirt() {
    setCodeLength(kCodeLength);
    std::lock_guard lock(callbackLock);
    callbackTarget = this;
}

UsbUirt::~UsbUirt() {
    // Must come before the lock below: close() takes callbackLock itself, and a std::mutex locked
    // twice by one thread deadlocks.
    close();
    std::lock_guard lock(callbackLock);
    // A newer receiver may have made itself the target already; clearing the pointer regardless
    // would cut that one off.
    if (callbackTarget == this)
        callbackTarget = nullptr;
}

// The caller's key path and key count are ignored in favour of this type's own path and the full
// function count.
BOOL UsbUirt::init(CWnd* window, UINT message, const char*, int) {
    setPortSet(true);
    logger.log("UsbUirt::init");
    return RemoteReceiver::init(window, message, kKeyPath, kFunctionCount);
}

CString UsbUirt::libraryPath() {
    // A variable that is unset or empty falls through to the folder of the executable. A relative
    // path does not: it yields "", so loadDLL() fails and no other library is loaded in its place.
    if (const char* configured = std::getenv(kLibraryVariable); configured && *configured) {
        if (configured[0] == '/')
            return configured;
        logger.write("UsbUirt: ignoring", kLibraryVariable, "=", configured,
                     "(not an absolute path)");
        return "";
    }
    const CString folder = platform::executableDir();
    if (folder.IsEmpty())
        return "";
    // With the executable in /opt/app/bin this gives /opt/app/bin/../lib/jukovant/libuuirtdrv.so.
    return folder + "/../lib/jukovant/" + kLibraryFile;
}

BOOL UsbUirt::loadDLL() {
    const CString path = libraryPath();
    if (path.IsEmpty())
        return FALSE;
    if (!library_.open(path)) {
        logger.write("UsbUirt::loadDLL", library_.errorText());
        return FALSE;
    }
    // All nine names must be present although four are fetched below, so a library with part of
    // the interface is refused at load and not at a later call.
    static constexpr const char* kEntryPoints[] = {"UUIRTOpen",
                                                   "UUIRTClose",
                                                   "UUIRTGetDrvInfo",
                                                   "UUIRTGetUUIRTInfo",
                                                   "UUIRTGetUUIRTConfig",
                                                   "UUIRTSetUUIRTConfig",
                                                   "UUIRTSetReceiveCallback",
                                                   "UUIRTTransmitIR",
                                                   "UUIRTLearnIR"};
    for (const char* name : kEntryPoints) {
        if (!library_.symbol(name)) {
            logger.write("UsbUirt::loadDLL: missing entry point", name, "in", path);
            unLoadDLL();
            return FALSE;
        }
    }
    getDrvInfo_ = library_.function<UUIRT_GET_DRV_INFO>("UUIRTGetDrvInfo");
    open_ = library_.function<UUIRT_OPEN>("UUIRTOpen");
    close_ = library_.function<UUIRT_CLOSE>("UUIRTClose");
    setReceiveCallback_ = library_.function<UUIRT_SET_RECEIVE_CALLBACK>("UUIRTSetReceiveCallback");
    return TRUE;
}

void UsbUirt::unLoadDLL() {
    if (library_.isOpen()) {
        if (library_.close())
            logger.log("UsbUirt::unLoadDLL succeeded");
        else
            logger.write("UsbUirt::unLoadDLL failed", library_.errorText());
    }
    // Cleared whether or not the library was open, because pointers into an unloaded library must
    // not be called; close() tests close_ for this reason.
    getDrvInfo_ = nullptr;
    open_ = nullptr;
    close_ = nullptr;
    setReceiveCallback_ = nullptr;
}

BOOL UsbUirt::open() {
    logger.log("UsbUirt::Open");
    if (isOpen())
        return TRUE;
    if (!loadDLL()) {
        showError("Unable to load USB-UIRT drivers.");
        // Works on a half-finished opening: the open flag is still false, so the device call is
        // skipped and the library is released.
        close();
        return FALSE;
    }
    logger.log("UsbUirt::Open dll loaded");
    if (!getDrvInfo_(&driverVersion_)) {
        showError("Unable to retrieve version from USB-UIRT driver.");
        close();
        return FALSE;
    }
    logger.log("UsbUirt::Open got version");
    if (driverVersion_ != UUIRT_DRIVER_VERSION) {
        showError("USB-UIRT invalid version");
        close();
        return FALSE;
    }
    logger.log("UsbUirt::Open good version");
    // Cleared so that a value left by an earlier call is not taken for the driver's reason.
    errno = 0;
    device_ = open_();
    if (device_ == UUIRT_INVALID_HANDLE) {
        // Copied at once, since the calls that follow may change errno.
        const int error = errno;
        showError(openErrorText(error));
        unLoadDLL();
        return FALSE;
    }
    logger.log("UsbUirt::Open fnUUirtOPen succeeded");
    setOpen(true);
    {
        std::lock_guard lock(callbackLock);
        // Set before the callback is registered, or a code arriving straight away would be
        // dropped. The lock is let go before registering, because a callback made from inside that
        // call would otherwise wait for it forever.
        receiving_ = true;
    }
    setReceiveCallback_(device_, &UsbUirt::receiveCallback, this);
    return TRUE;
}

void UsbUirt::close() {
    {
        // Waits for a callback that is running now; none starts for this receiver after.
        std::lock_guard lock(callbackLock);
        receiving_ = false;
    }
    // close() also runs after a failed open() and from the destructor, so each part is tested. The
    // device goes before the library, which holds the code of close_.
    if (isOpen() && device_ != UUIRT_INVALID_HANDLE && close_)
        close_(device_);
    device_ = UUIRT_INVALID_HANDLE;
    unLoadDLL();
    setOpen(false);
}

void UsbUirt::receiveCallback(const char* code, void*) {
    std::lock_guard lock(callbackLock);
    if (callbackTarget && callbackTarget->receiving_)
        callbackTarget->receive(code);
}

void UsbUirt::receive(const char* code) {
    if (!code || !*code)
        return;
    // Looks at one byte beyond the limit at most: a result of kCodeLength + 1 means too long,
    // while exactly kCodeLength still fits. Longer codes are dropped, since cut short two
    // different ones could look the same.
    const size_t length = strnlen(code, kCodeLength + 1);
    if (length > static_cast<size_t>(kCodeLength))
        return;
    // lookup() works on codeLength() bytes, so the rest of a short code has to be zero for the
    // same button to give the same entry each time.
    BYTE padded[kCodeLength] = {};
    std::memcpy(padded, code, length);
    // The driver hands over the code again and again while a button is held.
    const Key key = take(lookup(padded), Hold::kUnknown);
    // -1 stands for a code no key has learned as well as for a press the repeat filter dropped;
    // neither reaches the window.
    if (key.function != -1)
        post(key);
}
