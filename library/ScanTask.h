// The worker task of an interactive scan: it walks the folders and fills the library on its
// own thread while the user-interface thread waits in the progress dialog, then closes the
// dialog. It reaches the dialog only through its setters and reads the dialog's abort flag.
#pragma once

#include "platform/CString.h"
#include "platform/CStringArray.h"
#include "util/WorkerThread.h"

class ProgressDialog;

namespace mdb {
class MusicLib;
}

class ScanTask : public WorkerThread {
public:
    ScanTask(const CStringArray& folders, const CStringArray& exclusions);
    // Waits for the thread: run() uses this object to its end.
    ~ScanTask() override;

    CStringArray folders;
    CStringArray exclusions;  // in byte order
    mdb::MusicLib* library = nullptr;
    ProgressDialog* progress = nullptr;
    int newOnly = 0;
    int addOnly = 0;
    CString result;  // the summary, set when run() ends

protected:
    // The scan, then finish() on the dialog, also when the scan fails.
    void run() override;
};
