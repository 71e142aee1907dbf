/*
 * Runs the library's tag edit on a worker thread, which the destructor ends before the members go.
 */
#include "library/ModifyTagsTask.h"

#include "library/MusicLib.h"
#include "util/ProgressDialog.h"

ModifyTagsTask::~ModifyTagsTask() {
    terminate();
}

void ModifyTagsTask::run() {
    const FinishOnExit finish(progress);
    library->modifyID3(progress, songs, *edited, &errors, rewritten);
}
