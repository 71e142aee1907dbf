#include "util/ProgressDialog.h"

#include "util/WorkerThread.h"

ProgressDialog::~ProgressDialog() {
    if (task)
        task->closeHandle();
}
