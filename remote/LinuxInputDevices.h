// The input devices a "Linux input" receiver can read, for the Remote page to offer: first the
// stable names under by-id/ that lead to event devices (they survive a replug and a reboot),
// then the event devices, each with the name its driver gives it. A device the program may not
// open is listed without a name.
#pragma once

#include <vector>

#include "platform/CString.h"

class LinuxInputDevices {
public:
    struct Entry {
        CString path;   // what the receiver opens
        CString label;  // what the page shows: the path, and the device's name when known
    };

    // The devices under the input folder, by-id names first, both in name order (event
    // devices by their number).
    static std::vector<Entry> list();
    // The driver's name of an event device (EVIOCGNAME); "" when it cannot be read.
    static CString deviceName(const CString& path);

    // The folder listed, "/dev/input" unless a test put another; "" puts it back.
    static void setRoot(const CString& root);
    static CString root();
};
