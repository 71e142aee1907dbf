// The receiver of type 2: a USB-UIRT through its driver library, loaded when the receiver
// opens and freed when it closes.
//
// The library is taken only from the absolute path in $JUKOVANT_UUIRTDRV or from the
// program's own library folder (<program folder>/../lib/jukovant/libuuirtdrv.so), never by a
// bare name, so no library in the current folder or on the search path is ever run.
//
// The driver hands each received code to the receive callback on a thread of its own; the
// callback translates it (storing it while a key is being learned), applies the repeat filter
// and posts the accepted index to the window. The callback reports to the receiver constructed
// last; once close() has returned no callback runs for the receiver any more.
#pragma once

#include "platform/SharedLibrary.h"
#include "remote/RemoteReceiver.h"
#include "remote/uuirtdrv.h"
#include "util/SettingsNames.h"

class UsbUirt : public RemoteReceiver {
public:
    static constexpr int kCodeLength = 12;
    static constexpr const char* kKeyPath = settings::kUsbUirtKey;
    static constexpr const char* kLibraryVariable = "JUKOVANT_UUIRTDRV";

    UsbUirt();
    ~UsbUirt() override;

    BOOL init(CWnd* window, UINT message, const char* keyPath, int keyCount) override;
    // Loads the driver, checks its version, opens the device and registers the callback.
    // FALSE, after a message box and with nothing left loaded, when a step fails.
    BOOL open() override;
    void close() override;

    // The driver library's path as the rules above give it; "" when none is allowed.
    static CString libraryPath();

    BOOL loadDLL();
    void unLoadDLL();
    bool isLoaded() const { return library_.isOpen(); }

    // The driver's thread: one received code text.
    static void receiveCallback(const char* code, void* userData);

private:
    void receive(const char* code);

    platform::SharedLibrary library_;
    UUIRT_HANDLE device_ = UUIRT_INVALID_HANDLE;
    unsigned int driverVersion_ = 0;
    UUIRT_GET_DRV_INFO getDrvInfo_ = nullptr;
    UUIRT_OPEN open_ = nullptr;
    UUIRT_CLOSE close_ = nullptr;
    UUIRT_SET_RECEIVE_CALLBACK setReceiveCallback_ = nullptr;
    // Read and written under the callback lock only.
    bool receiving_ = false;
};
