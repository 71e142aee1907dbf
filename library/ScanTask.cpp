/*
 * Runs a library scan on a worker thread and keeps its result.
 */
#include "library/ScanTask.h"

#include "library/MusicLib.h"
#include "util/ProgressDialog.h"

ScanTask::ScanTask(const mdb::ScanRequest& request, mdb::MusicLib& library)
    : request_(request), library_(library) {}

ScanTask::~ScanTask() {
    terminate();
}

void ScanTask::run() {
    // Declared first, so it is destroyed only after result is set.
    const FinishOnExit finish(progress);
    result = library_.scan(request_, progress);
}
