#include "library/ExportTask.h"

#include "library/MusicLib.h"
#include "util/ProgressDialog.h"

ExportTask::~ExportTask() {
    terminate();
}

void ExportTask::run() {
    const FinishOnExit finish(progress);
    library->exportSongs(progress, *options, html, csv, *genres, *albumHeader, *songRow,
                         *albumFooter, *tail);
}
