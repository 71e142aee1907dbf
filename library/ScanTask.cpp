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
    const FinishOnExit finish(progress);
    result = library->scanDirectories(folders, exclusions, progress, newOnly, addOnly);
}
