/*
 * Removes the songs on the worker thread; finish, made first, outlives removeSongs().
 */
#include "library/DeleteTask.h"

#include "library/MusicLib.h"
#include "util/ProgressDialog.h"

DeleteTask::~DeleteTask() {
    terminate();
}

void DeleteTask::run() {
    const FinishOnExit finish(progress);
    library->removeSongs(progress, songs, &errors);
}
