#include "library/DeleteTask.h"

#include "library/MusicLib.h"
#include "util/ProgressDialog.h"

DeleteTask::~DeleteTask() {
    terminate();
}

void DeleteTask::run() {
    struct Finish {
        ProgressDialog* dialog;
        ~Finish() { dialog->finish(); }
    } finish{progress};
    library->removeSongs(progress, songs, &errors);
}
