// The worker task of an export: writes every song of the library view to the CSV and HTML
// files on its own thread while the user-interface thread waits in the progress dialog,
// then closes the dialog. Every pointer is the caller's and outlives the task's thread.
#pragma once

#include "library/ExportOptions.h"
#include "platform/CString.h"
#include "platform/CStringArray.h"
#include "util/WorkerThread.h"

class ExportFile;
class ProgressDialog;

namespace mdb {
class MusicLib;
}

class ExportTask : public WorkerThread {
public:
    ExportTask() = default;
    // Waits for the thread: run() uses this object to its end.
    ~ExportTask() override;

    ProgressDialog* progress = nullptr;
    mdb::MusicLib* library = nullptr;
    ExportFile* html = nullptr;
    ExportFile* csv = nullptr;
    const CStringArray* genres = nullptr;
    const ExportOptions* options = nullptr;
    const CString* albumHeader = nullptr;
    const CString* songRow = nullptr;
    const CString* albumFooter = nullptr;
    const CString* tail = nullptr;

protected:
    void run() override;
};
