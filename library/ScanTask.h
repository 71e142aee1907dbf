// The worker task of an interactive scan: it walks the folders and fills the library on its
// own thread while the user-interface thread waits in the progress dialog, then closes the
// dialog. It reaches the dialog only through its setters and reads the dialog's abort flag.
#pragma once

#include "library/ScanRequest.h"
#include "util/WorkerThread.h"

class ProgressDialog;

namespace mdb {
class MusicLib;
}

class ScanTask : public WorkerThread {
public:
    ScanTask(const mdb::ScanRequest& request, mdb::MusicLib& library);
    // Waits for the thread: run() uses this object to its end.
    ~ScanTask() override;

    ProgressDialog* progress = nullptr;
    mdb::ScanResult result;  // set when run() ends

protected:
    // The scan, then finish() on the dialog, also when the scan fails.
    void run() override;

private:
    const mdb::ScanRequest& request_;
    mdb::MusicLib& library_;
};
