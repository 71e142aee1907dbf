/*
 * Passes tag edits on to tagEdit, which either runs a whole edit from a selection or writes a
 * given song list.
 */
#include "library/MusicLib.h"
#include "library/TagEdit.h"

namespace mdb {

BOOL MusicLib::preModifyID3(const SongPtr& selection, const SongPtr& edited) {
    return tagEdit.run(selection, edited);
}

int MusicLib::modifyID3(ProgressDialog* dialog, SongList* songs, const SongPtr& edited,
                        CString* errors, SongList* rewritten) {
    tagEdit.writeSongs(dialog, songs, edited, errors, rewritten);
    return 1;
}

}  // namespace mdb
