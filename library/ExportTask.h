// The worker task of an export: writes every song of the library view to the CSV and HTML
// files on its own thread while the user-interface thread waits in the progress dialog,
// then closes the dialog. The export is the caller's and outlives the task's thread.
#pragma once

#include "util/WorkerThread.h"

class ProgressDialog;

namespace mdb {
class LibraryExport;
}

class ExportTask : public WorkerThread {
public:
    explicit ExportTask(mdb::LibraryExport& exporting) : exporting_(exporting) {}
    // Waits for the thread: run() uses this object to its end.
    ~ExportTask() override;

    ProgressDialog* progress = nullptr;

protected:
    void run() override;

private:
    mdb::LibraryExport& exporting_;
};
