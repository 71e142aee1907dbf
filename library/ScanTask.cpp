#include "library/ScanTask.h"

#include "library/MusicLib.h"
#include "util/ProgressDialog.h"
#include "util/String.h"

ScanTask::ScanTask(const CStringArray& folderList, const CStringArray& exclusionList) {
    String::copyArray(folders, folderList);
    String::copyArray(exclusions, exclusionList);
}

ScanTask::~ScanTask() {
    terminate();
}

void ScanTask::run() {
    // The dialog's modal loop ends only with finish(): it must come whatever happens here.
    struct Finish {
        ProgressDialog* dialog;
        ~Finish() {
            if (dialog)
                dialog->finish();
        }
    } finish{progress};
    result = library->scanDirectories(folders, exclusions, progress, newOnly, addOnly);
}
