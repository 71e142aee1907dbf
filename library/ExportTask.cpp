#include "library/ExportTask.h"

#include "library/MusicLib.h"
#include "util/ProgressDialog.h"

ExportTask::~ExportTask() {
    terminate();
}

void ExportTask::run() {
    struct Finish {
        ProgressDialog* dialog;
        ~Finish() { dialog->finish(); }
    } finish{progress};
    library->exportSongs(progress, *options, html, csv, *genres, *albumHeader, *songRow,
                         *albumFooter, *tail);
}
