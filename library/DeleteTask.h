// The worker task of a delete from the library: removes the songs and saves the library on
// its own thread while the user-interface thread waits in the progress dialog, then closes
// the dialog.
#pragma once

#include "library/SongList.h"
#include "platform/CString.h"
#include "util/WorkerThread.h"

class ProgressDialog;

namespace mdb {
class MusicLib;
}

class DeleteTask : public WorkerThread {
public:
    DeleteTask(ProgressDialog* progress, mdb::MusicLib* library, SongList* songs)
        : progress(progress), library(library), songs(songs) {}
    // Waits for the thread: run() uses this object to its end.
    ~DeleteTask() override;

    ProgressDialog* progress;
    mdb::MusicLib* library;
    SongList* songs;  // the caller's
    CString errors;   // shown after the dialog closes when not empty

protected:
    void run() override;
};
