/*
 * Runs the caller's export on the worker thread; progress must be set before it starts.
 */
#include "library/ExportTask.h"

#include "library/LibraryExport.h"
#include "util/ProgressDialog.h"

ExportTask::~ExportTask() {
    terminate();
}

void ExportTask::run() {
    const FinishOnExit finish(progress);
    exporting_.exportSongs(progress);
}
