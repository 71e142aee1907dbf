// Tells the user when the settings store lets a setting down: a write that failed (the value
// is lost at the next start) and a settings file that the store had to set aside.
//
// Every failed write goes to the log with what was written and the system's reason. A box
// ("Jukovant Error") says so too:
//   - while a Batch lives on the thread (a settings page's OK), once at the batch's end, for
//     all of the batch's failures together;
//   - otherwise at once, but only for the first failure after a write that worked, so that a
//     full disk does not bring up a box at every turn of the volume.
// Any thread; a batch belongs to the thread that made it.
#pragma once

#include "platform/CString.h"

class SettingsAlert {
public:
    // what (a value's name or a file) could not be written; reason is the system's text.
    static void writeFailed(const CString& what, const CString& reason);
    // A write worked: the next failure outside a batch is shown again.
    static void writeWorked();
    // Shows, in a box and the log, each message of the store about a settings file it set
    // aside. The messages wait until the log is open, so that they are kept there too.
    static void showStoreNotices();

    // Gathers the thread's failed writes into one box at the end of the outermost batch.
    class Batch {
    public:
        Batch();
        Batch(const Batch&) = delete;
        Batch& operator=(const Batch&) = delete;
        ~Batch();
    };
};
