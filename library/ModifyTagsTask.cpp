#include "library/ModifyTagsTask.h"

#include "library/MusicLib.h"
#include "util/ProgressDialog.h"

ModifyTagsTask::~ModifyTagsTask() {
    terminate();
}

void ModifyTagsTask::run() {
    // The dialog's modal loop ends only with finish(): it must come whatever happens here.
    struct Finish {
        ProgressDialog* dialog;
        ~Finish() { dialog->finish(); }
    } finish{progress};
    library->modifyID3(progress, songs, *edited, &errors);
}
