// The worker task of a tag edit: writes the edited fields into the songs' files and updates
// the library on its own thread while the user-interface thread waits in the progress
// dialog, then closes the dialog. The playlist is the caller's to update afterwards.
#pragma once

#include "library/CSong.h"
#include "library/SongList.h"
#include "platform/CString.h"
#include "util/WorkerThread.h"

class ProgressDialog;

namespace mdb {
class MusicLib;
}

class ModifyTagsTask : public WorkerThread {
public:
    ModifyTagsTask(ProgressDialog* progress, mdb::MusicLib* library, SongList* songs,
                   const SongPtr* edited, SongList* rewritten)
        : progress(progress),
          library(library),
          songs(songs),
          edited(edited),
          rewritten(rewritten) {}
    // Waits for the thread: run() uses this object to its end.
    ~ModifyTagsTask() override;

    ProgressDialog* progress;
    mdb::MusicLib* library;
    SongList* songs;        // the caller's
    const SongPtr* edited;  // the caller's
    SongList* rewritten;    // the caller's: the songs written, for its playlist
    CString errors;         // one failure a line

protected:
    void run() override;
};
