// The tag edits of the library: the songs under a selection get the fields the user changed,
// written into their files and refiled in the library. Before an edit its files are looked
// at (one that cannot be written refuses the edit; repeated fields and the tag library's
// notes are put to the user) and the change is confirmed; the edit itself runs as a task
// under a progress dialog (ModifyTagsTask) behind an EditJournal, which a later start reads
// to set right an edit that was cut short.
//
// Threads: run() and recoverInterrupted() on the user-interface thread, writeSongs() on the
// task's thread while the user-interface thread waits in the progress dialog.
#pragma once

#include "library/CSong.h"
#include "library/SongList.h"
#include "platform/CString.h"
#include "platform/WinTypes.h"
#include "util/ProgressDialog.h"

namespace mdb {

class MusicLib;

class TagEdit {
public:
    explicit TagEdit(MusicLib& lib) : lib_(lib) {}
    TagEdit(const TagEdit&) = delete;
    TagEdit& operator=(const TagEdit&) = delete;

    // The whole edit: selection names the songs, edited holds only the changed fields. 1 when
    // the edit ran, 0 refused or cancelled. The playlist takes the new tags once the task
    // has ended.
    BOOL run(const SongPtr& selection, const SongPtr& edited);
    // The edit itself, on the task's thread. It leaves the playlist alone: the songs it wrote
    // go into rewritten (when given). Failures, one a line, go into errors.
    void writeSongs(ProgressDialog* dialog, SongList* songs, const SongPtr& edited, CString* errors,
                    SongList* rewritten);
    // An edit that a kill or a crash cut short: removes the copies its writes left beside its
    // files, reads the tags of those files again into the library (saved when any changed),
    // and says so in the log.
    void recoverInterrupted();

private:
    MusicLib& lib_;
};

}  // namespace mdb
