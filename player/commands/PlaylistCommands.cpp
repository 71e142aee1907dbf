/*
 * Carries out the playlist's commands on three things that have to agree: the library's playlist,
 * the list box that shows it row for row, and the playback loop, which may be null and is tested
 * before use. Larger changes go to the library and fill() rebuilds the list from it, while
 * deleting one entry removes the row and the entry side by side. The saved playlist "Last" is
 * guarded by two flags: playlistRestored sets them, and SavePlaylist and storeLast obey them, so
 * that a start that found only part of the entries does not overwrite it.
 */
#include "player/commands/PlaylistCommands.h"

#include "controls/dialogs/CPlaylistDlg.h"
#include "controls/window/AppMessages.h"
#include "controls/window/WaitCursor.h"
#include "player/commands/CPlaylistNameDlg.h"
#include "player/lists/ListBoxView.h"
#include "util/AppMessageBox.h"
#include "util/FileUtil.h"
#include "util/Logger.h"

namespace {

// The mark of the entry that plays, taken before the playlist list is refilled with the same
// entries on the same rows (entries added at the end, texts edited): emptying the list
// clears the mark, and the loop marks only when another entry starts.
class PlayingMark {
public:
    // Remembers the row and the entry's item data; without a playing row the data is 0 and is not
    // used again.
    explicit PlayingMark(const CSkinListBox& list)
        : row_(list.playingRow()), entry_(row_ >= 0 ? list.GetItemData(row_) : 0) {}

    // Marked again where the row still holds the same entry; else no row is marked.
    void restore(CSkinListBox& list) const {
        // The row number alone is not enough, because after a change it may hold another entry.
        // The count is tested first so that no row past the end is read.
        const bool same = row_ >= 0 && row_ < list.GetCount() && list.GetItemData(row_) == entry_;
        list.setPlayingRow(same ? row_ : -1);
    }

private:
    // Declared before entry_, whose initializer reads it; members are initialized in the order of
    // declaration.
    int row_;
    DWORD_PTR entry_;
};

}  // namespace

PlaylistCommands::PlaylistCommands(const Parts& parts) : parts_(parts) {}

void PlaylistCommands::fill() {
    ListRows rows;
    parts_.library.displayPlaylist(rows);
    ListBoxView(*parts_.controls.playlistList()).fill(rows);
}

// For entries added at the end, and for a cleared list. The last row becomes the selection, and
// with an empty list the row is -1, which selects nothing.
void PlaylistCommands::updatePlaylist(BOOL save) {
    ScopeTrace trace("PlaylistCommands::updatePlaylist");
    CSkinListBox* list = parts_.controls.playlistList();
    // Taken before fill(), which empties the list and loses the mark.
    const PlayingMark mark(*list);
    fill();
    mark.restore(*list);
    list->SetCurSel(list->GetCount() - 1);
    // The entry that plays stays in view, with as many of the new entries below it as fit.
    const int playing = list->playingRow();
    // Selecting the last row may have scrolled the playing one off the top. With row 5 playing and
    // row 12 on top, the list scrolls back to 5.
    if (playing >= 0 && playing < list->GetTopIndex())
        list->SetTopIndex(playing);
    if (loop())
        loop()->playlistChanged();
    list->refresh();
    if (save)
        SavePlaylist("Last");
}

// For changed texts on unchanged rows: the selection stays where it was, and neither the loop nor
// the saved playlist is touched.
void PlaylistCommands::updatePlaylistPostEdit() {
    ScopeTrace trace("PlaylistCommands::updatePlaylistPostEdit");
    CSkinListBox* list = parts_.controls.playlistList();
    const int row = list->GetCurSel();
    const PlayingMark mark(*list);
    fill();
    mark.restore(*list);
    list->SetCurSel(row);
    list->refresh();
}

void PlaylistCommands::SavePlaylist(const CString& name) {
    ScopeTrace trace("SavePlaylist");
    const bool empty = parts_.controls.playlistList()->GetCount() == 0;
    // A save of "Last" follows a change of the playlist.
    if (name == "Last")
        keepLast_ = false;
    // An empty playlist is not saved under a name of its own. As "Last" it is saved only once the
    // restore has run, so that the still empty list of a start cannot replace the playlist left by
    // the session before.
    if (!empty || (name == "Last" && restored_))
        parts_.library.savePlaylist(name);
}

// A restore with entries missing sets keepLast_, which holds until the playlist is changed or
// another one is loaded.
void PlaylistCommands::playlistRestored(bool whole) {
    restored_ = true;
    keepLast_ = !whole;
}

void PlaylistCommands::storeLast() {
    if (keepLast_) {
        logger.write("Playlist: Last is kept as it is; entries of it were not found at the start "
                     "and the playlist was not changed");
        return;
    }
    SavePlaylist("Last");
}

// The library's playlist is emptied before updatePlaylist, which refills from it and also stores
// the empty list as "Last".
void PlaylistCommands::OnMenuClearplaylist() {
    ScopeTrace trace("OnMenuClearplaylist");
    parts_.library.playlist().removeAll();
    if (loop())
        loop()->playlistCleared();
    updatePlaylist(1);
    parts_.view.setPlaylistTitle("Playlist");
    currentEntry_ = "";
    parts_.lists.lastAddedKey = "";
}

// Takes no PlayingMark, since the entries have changed rows and both callers restart the loop from
// the top.
void PlaylistCommands::refillAfterReorder() {
    CSkinListBox* list = parts_.controls.playlistList();
    fill();
    list->SetCurSel(0);
    list->refresh();
    parts_.view.updateWindow();
}

void PlaylistCommands::OnMenuShuffleplaylist() {
    ScopeTrace trace("OnMenuShuffleplaylist");
    parts_.library.shufflePlaylist();
    refillAfterReorder();
    SavePlaylist("Last");
    if (loop())
        loop()->restartFromTop();
}

void PlaylistCommands::OnMenuRandomizePlaylist() {
    ScopeTrace trace("OnMenuRandomizePlaylist");
    const WaitCursor wait;
    // An empty playlist has nothing to reorder, so it gets a random one made for the current
    // genre; the duration is worked out again below.
    if (parts_.library.playlist().count > 0)
        parts_.library.RandomizePlaylist();
    else
        parts_.library.getRandomPlaylist(parts_.lists.curGenre);
    refillAfterReorder();
    SavePlaylist("Last");
    if (loop()) {
        loop()->restartFromTop();
        loop()->calcDuration();
    }
}

void PlaylistCommands::openPlaylistDialog(BOOL editMode) {
    // The dialog runs its own event loop, in which the command can arrive again; the second call
    // is dropped while the first dialog is open.
    if (openDialog_)
        return;
    CPlaylistDlg dialog(&parts_.callbacks, parts_.dialogParent, editMode);
    dialog.setLoadHandler([this](const CString& name) { LoadPlaylist(name); });
    openDialog_ = &dialog;
    parts_.router.setPlaylistDialog(dialog.navWindow());
    if (runPlaylistDialog)
        runPlaylistDialog(dialog);
    else
        dialog.DoModal();
    openDialog_ = nullptr;
    // The router goes back to the main window while the dialog still exists, so it is not left
    // with the window of a destroyed one.
    parts_.router.setMainWindow(&parts_.mainWindow);
}

void PlaylistCommands::OnMenuLoadplaylist() {
    ScopeTrace trace("OnMenuLoadplaylist");
    openPlaylistDialog(0);
}

void PlaylistCommands::OnMenuEditPlaylist() {
    ScopeTrace trace("OnMenuEditPlaylist");
    openPlaylistDialog(1);
}

void PlaylistCommands::LoadPlaylist(const CString& name) {
    ScopeTrace trace("LoadPlaylist");
    CSkinListBox* list = parts_.controls.playlistList();
    // The rows hold pointers to the library's entries, so they are emptied before the library
    // loads others in their place.
    list->ResetContent();
    CString problems;
    const int result = parts_.library.loadPlaylist(name, problems);
    // The user chose this playlist, so "Last" may be overwritten from now on.
    keepLast_ = false;
    {
        // The block ends the wait cursor before the message below can appear.
        const WaitCursor wait;
        fill();
    }
    list->SetCurSel(list->GetCount() - 1);
    list->refresh();
    parts_.view.updateWindow();
    // A result other than 0 does not stop the load: what the library has is already shown, and it
    // is played after the message.
    if (result != 0)
        AppMessageBox("alert",
                      "Jukovant encountered problems with your playlist\r\n\r\n" + problems, TRUE,
                      FALSE, 0);
    if (loop()) {
        loop()->PlayLoop();
        loop()->calcDuration();
    }
}

// Two digits each for year, month, day, hour, minute and second, so that names sorted as text
// stand in order of time.
CString PlaylistCommands::timeStampName(const QDateTime& when) {
    return CString(when.toString("yyMMdd-HHmmss").toStdString().c_str());
}

void PlaylistCommands::OnMenuSaveplaylist(bool askName) {
    ScopeTrace trace("OnMenuSaveplaylist");
    if (parts_.controls.playlistList()->GetCount() == 0) {
        parts_.host.showMessage("No Playlist to save!");
        return;
    }
    if (!askName) {
        SavePlaylist(timeStampName(QDateTime::currentDateTime()));
        return;
    }
    CPlaylistNameDlg dialog([this](const CString& name) { SavePlaylist(name); },
                            parts_.dialogParent);
    if (runNameDialog)
        runNameDialog(dialog);
    else
        dialog.exec();
}

// Row 0 has nothing above it, so the valid rows are 1 to count - 1. Nothing is saved here;
// clearing keepLast_ lets storeLast write the new order later.
void PlaylistCommands::movePlaylistUp(int row) {
    ScopeTrace trace("movePlaylistUp");
    if (row <= 0 || row >= parts_.library.playlist().count)
        return;
    parts_.library.movePlaylistUp(row);
    keepLast_ = false;
    if (loop())
        loop()->entriesSwapped(row);
}

// Unlike OnSelchangePlaylist it takes the text even while the lists are locked, and it does not
// repaint.
void PlaylistCommands::noteSelection() {
    CSkinListBox* list = parts_.controls.playlistList();
    const int row = list->GetCurSel();
    if (row >= 0)
        list->GetText(row, currentEntry_);
}

void PlaylistCommands::OnSelchangePlaylist() {
    if (parts_.lists.listsLocked)
        return;
    CSkinListBox* list = parts_.controls.playlistList();
    const int row = list->GetCurSel();
    if (row < 0)
        return;
    list->GetText(row, currentEntry_);
    list->refresh();
}

void PlaylistCommands::OnDblclkPlaylist() {
    ScopeTrace trace("OnDblclkPlaylist");
    if (loop())
        loop()->playRow(parts_.controls.playlistList()->GetCurSel());
}

void PlaylistCommands::deleteSelectedEntry() {
    CSkinListBox* list = parts_.controls.playlistList();
    const int row = list->GetCurSel();
    if (row < 0 || !loop())
        return;
    // The loop is asked first, with the count from before the deletion, and answers which row to
    // select next and whether to start again.
    const PlaylistDelete change = loop()->entryDeleted(row, list->GetCount());
    // Posted rather than called, so the restart comes after this method has finished with the list
    // and the library.
    if (change.restart)
        parts_.window.PostMessage(WM_APP_PLAYLOOP, 0, 0);
    // The pointer is read before the row goes, and the row goes before the entry, so that no row
    // is left holding an entry the library has removed.
    auto* node = reinterpret_cast<SongListNode*>(list->GetItemData(row));
    list->DeleteString(row);
    parts_.library.deleteSongFromPlaylist(node);
    keepLast_ = false;
    // A negative selection means that no entry is left, and the loop is told so.
    if (change.selection >= 0) {
        list->SetCurSel(change.selection);
        list->GetText(change.selection, currentEntry_);
        parts_.host.showSelection(currentEntry_);
    } else {
        loop()->playlistEmptied();
        currentEntry_ = "";
    }
    loop()->calcDuration();
    // The entry after the one that plays may be another now.
    loop()->prepareNext();
    parts_.lists.lastAddedKey = "";
    OnSelchangePlaylist();
}

// Songs and playlist entries take different ways: a library song plays at once with the tags on
// record, an entry only after its file has been read. For other kinds nothing happens.
void PlaylistCommands::OnQuickPlay(ListKind kind) {
    ScopeTrace trace("OnQuickPlay");
    if (!loop())
        return;
    if (kind == ListKind::kSongs) {
        CSkinListBox* songs = parts_.controls.songList();
        const int row = songs->GetCurSel();
        if (row < 0)
            return;
        // In the song list the item data is a record number, not a pointer as in the playlist.
        const SongPtr song =
            parts_.library.library().getSongAtRecord(static_cast<int>(songs->GetItemData(row)));
        const CString file = song ? song->get("FILE", FALSE) : CString();
        if (!file.IsEmpty() && FileUtil::Exists(file))
            loop()->quickPlay(file, song->description(), song);
    } else if (kind == ListKind::kPlaylist) {
        const int row = parts_.controls.playlistList()->GetCurSel();
        if (row < 0)
            return;
        const SongPtr entry = parts_.library.playlist().songAt(row);
        const CString file = entry ? entry->get("FILE", FALSE) : CString();
        if (file.IsEmpty())
            return;
        // The entry's tags are read afresh, off this thread; the song plays with the answer.
        TrackReader& tracks = parts_.tracks;
        // The file name is copied into the job, because the entry may be deleted before the
        // reading ends. A file that gives no song returns a null answer, and nothing is played.
        quickReads_.post([this, &tracks, file]() -> LatestJobThread::Answer {
            const SongPtr song = tracks.readSong(file);
            if (!song)
                return nullptr;
            // Time has passed since the command, so the loop and the file are both tested again
            // before playing.
            return [this, song, file] {
                if (loop() && FileUtil::Exists(file))
                    loop()->quickPlay(file, song->description(), song);
            };
        });
    }
}
