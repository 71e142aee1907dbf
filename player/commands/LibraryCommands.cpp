/*
 * Carries out the commands that scan, edit, export or add to the music library, and brings the
 * lists and the status line in step afterwards. A scan clears the search, reads the folders from
 * the settings and runs; success reloads the lists, and failure calls reinit. Editing and deleting
 * share another path: songFor describes what is selected as one song object, and changeSongs
 * applies the change to the library and then reloads the lists. The dialogs for choosing folders,
 * editing tags and exporting can each be replaced by a function set on this object.
 */
#include "player/commands/LibraryCommands.h"

#include <QFileDialog>

#include "controls/dialogs/CExportDlg.h"
#include "controls/dialogs/CFolderChooserDlg.h"
#include "controls/dialogs/CTagEditDlg.h"
#include "controls/window/WaitCursor.h"
#include "player/commands/OpenFileFilter.h"
#include "player/commands/ScanCommand.h"
#include "util/AppMessageBox.h"
#include "util/FileUtil.h"
#include "util/Logger.h"
#include "util/String.h"

namespace {

// The list's number as the tag editor knows it: 1 genres to 5 the playlist.
int levelOf(ListKind list) {
    // The order of the numbers counts: editTags treats those below 3, genres and artists, as the
    // wide selections. kNone gives 0.
    switch (list) {
        case ListKind::kGenres:
            return 1;
        case ListKind::kArtists:
            return 2;
        case ListKind::kAlbums:
            return 3;
        case ListKind::kSongs:
            return 4;
        case ListKind::kPlaylist:
            return 5;
        case ListKind::kNone:
            break;
    }
    return 0;
}

}  // namespace

LibraryCommands::LibraryCommands(const Parts& parts) : parts_(parts) {}

CStringArray LibraryCommands::foldersAddedBy(const CStringArray& before,
                                             const CStringArray& chosen) {
    // The second inner loop compares with what was already collected, so a folder chosen twice is
    // listed once: before {A, B} and chosen {B, C, C} give {C}.
    CStringArray added;
    for (int i = 0; i < chosen.GetSize(); ++i) {
        bool known = false;
        for (int j = 0; j < before.GetSize() && !known; ++j) known = before[j] == chosen[i];
        for (int j = 0; j < added.GetSize() && !known; ++j) known = added[j] == chosen[i];
        if (!known)
            added.Add(chosen[i]);
    }
    return added;
}

void LibraryCommands::OnMenuAddMusic() {
    parts_.search.OnSearchClear();
    CStringArray folders, exclusions;
    mdb::MusicLib& library = parts_.library;
    parts_.settings.getFolders(folders, exclusions, library.getDbLocation());
    const CString start =
        folders.GetSize() > 0 ? String::UpDir(folders[folders.GetSize() - 1]) : CString();
    // A folderChooser function, when set, supplies the chooser instead of the built-in dialog.
    std::unique_ptr<FolderChooser> chooser =
        folderChooser ? folderChooser(start)
                      : std::make_unique<CFolderChooserDlg>(parts_.dialogParent, start,
                                                            library.getDbLocation());
    chooser->setTitle("Add music to Jukovant library");
    chooser->setPrompt("Select file(s)/folder(s) to be added.");
    if (chooser->DoModal() != IDOK)
        return;
    CStringList selection;
    chooser->getSelection(selection);
    CStringArray chosen;
    String::list2Array(chosen, selection);
    // An empty choice ends here, before the settings are touched; the search has been cleared by
    // then all the same.
    if (chosen.GetSize() == 0)
        return;
    // A failed add takes back only what it added: a folder configured before stays.
    const CStringArray added = foldersAddedBy(folders, chosen);
    // The settings get the folders before the scan, which is why a failed scan has to take them
    // out again below.
    parts_.settings.addFolders(chosen);
    // Only the chosen folders are scanned, not the ones configured before, but the exclusions from
    // the settings still apply.
    if (ScanCommand(library).run(chosen, exclusions, mdb::ScanKind::kAddMusic)) {
        parts_.lists.initDb();
    } else {
        parts_.reinit();
        parts_.settings.removeFolder(added);
    }
    parts_.host.setStatus(library.getStatistics());
    parts_.view.updateWindow();
}

// Scans all the configured folders: any value but 0 looks for new or modified files, and 0
// rebuilds completely. The settings are only read here, so a failure has no folders to take back.
void LibraryCommands::rescan(int newOnly) {
    parts_.search.OnSearchClear();
    CStringArray folders, exclusions;
    mdb::MusicLib& library = parts_.library;
    parts_.settings.getFolders(folders, exclusions, library.getDbLocation());
    const mdb::ScanKind kind =
        newOnly ? mdb::ScanKind::kNewOrModified : mdb::ScanKind::kCompleteRebuild;
    if (ScanCommand(library).run(folders, exclusions, kind))
        parts_.lists.initDb();
    else
        parts_.reinit();
    parts_.host.setStatus(library.getStatistics());
    parts_.view.updateWindow();
}

void LibraryCommands::OnMenuSearchNew() {
    rescan(1);
}

void LibraryCommands::OnMenuCompleteRebuild() {
    rescan(0);
}

// For the song list this is the library's own song of the selected row. For the other lists it is
// a new song that carries only the tags naming the selection: genres set TCON, artists add TPE1,
// and albums add TALB and, with a song selected, TYER. A null result tells the callers to stop.
SongPtr LibraryCommands::songFor(ListKind list) {
    LibraryLists& lists = parts_.lists;
    SongPtr song(new CSong());
    if (list == ListKind::kSongs) {
        CSkinListBox* songs = parts_.controls.songList();
        // GetCurSel is negative when no row is selected; found then stays null and the method
        // returns without a message. A row's item data is the song's record number, so the row's
        // text plays no part.
        const int row = songs->GetCurSel();
        SongPtr found;
        if (row >= 0)
            found =
                parts_.library.library().getSongAtRecord(static_cast<int>(songs->GetItemData(row)));
        if (!found)
            return SongPtr();
        const CString file = found->get("FILE", FALSE);
        // The file may have gone since the last scan, so this is tested before an edit or a
        // deletion starts.
        if (!FileUtil::Exists(file)) {
            AppMessageBox("Error", "unable to open " + file, TRUE, FALSE, 0);
            return SongPtr();
        }
        return found;
    }
    if (list == ListKind::kAlbums) {
        song->set("TALB", lists.curAlbum);
        // The selected song's year, found by its record: its row may show another text than
        // its title.
        CSkinListBox* songs = parts_.controls.songList();
        const int row = songs->GetCurSel();
        if (row >= 0) {
            if (const SongPtr found = parts_.library.library().getSongAtRecord(
                    static_cast<int>(songs->GetItemData(row))))
                song->set("TYER", found->get("TYER", FALSE));
        }
    }
    if (list == ListKind::kArtists || list == ListKind::kAlbums)
        song->set("TPE1", lists.curArtist);
    song->set("TCON", lists.curGenre);
    return song;
}

void LibraryCommands::editTags(ListKind list) {
    ScopeTrace trace("OnUserEditSong");
    if (list == ListKind::kPlaylist || list == ListKind::kNone) {
        parts_.host.showMessage("not allowed");
        return;
    }
    const SongPtr song = songFor(list);
    if (!song)
        return;
    const LibraryLists& lists = parts_.lists;
    // With both genre and artist on kAll, an edit from the genre or artist list has nothing that
    // narrows it, so it is refused. The album list passes, as its level is 3.
    if (levelOf(list) < 3 && lists.curGenre == LibraryLists::kAll &&
        lists.curArtist == LibraryLists::kAll) {
        parts_.host.showMessage("not allowed");
        return;
    }
    CStringArray genres;
    parts_.library.getGenresForEdit(genres);
    // The dialog gets a pointer to genres, so the array is declared first and outlives it.
    CTagEditDlg dialog(&genres, song, levelOf(list));
    const int answer = runTagEditDialog ? runTagEditDialog(dialog) : dialog.DoModal();
    if (answer == IDOK)
        changeSongs(song, false, &dialog);
}

void LibraryCommands::deleteFromLibrary(ListKind list) {
    ScopeTrace trace("OnUserEditSong");
    if (list == ListKind::kPlaylist || list == ListKind::kNone) {
        parts_.host.showMessage("not allowed");
        return;
    }
    if (const SongPtr song = songFor(list))
        changeSongs(song, true, nullptr);
}

// dialog is read only when deleting is false, so a deletion may pass null, while an edit must pass
// the dialog that was closed with OK.
void LibraryCommands::changeSongs(const SongPtr& song, bool deleting, CTagEditDlg* dialog) {
    LibraryLists& lists = parts_.lists;
    // Taken before the search is cleared, which forgets what the lists selected.
    const LibraryLists::Selection before = lists.selection();
    // Stays set while the search is cleared and the lists are reloaded, and is reset at the end
    // whether or not the change succeeded. A return added in between would leave it set.
    lists.listsLocked = 1;
    parts_.search.OnSearchClear();
    CStringArray files;
    const WaitCursor wait;
    const BOOL ok = deleting ? parts_.library.preDeleteSong(song, &files)
                             : parts_.library.preModifyID3(song, dialog->edits);
    if (ok) {
        // Comes before the lists are loaded again, and works from the selection taken at the top
        // together with the edited tags.
        if (!deleting)
            lists.followEdit(before, *dialog->edits);
        lists.initDb();
        lists.OnSelchangeGenres();
        parts_.playlist.updatePlaylistPostEdit();
        // preDeleteSong filled files. They join the exclusions in the settings, which are read
        // again for each scan.
        if (deleting)
            parts_.settings.addExcludes(files);
    }
    lists.listsLocked = 0;
}

void LibraryCommands::OnMenuExportLibrary() {
    ScopeTrace trace("OnMenuExportLibrary");
    CExportDlg dialog(parts_.dialogParent);
    int answer;
    do {
        // Reset before each showing, so the loop goes round again only if this showing asked for
        // it. The same dialog object is used each time.
        dialog.showAgain = FALSE;
        answer = runExportDialog ? runExportDialog(dialog) : dialog.DoModal();
    } while (dialog.showAgain);
    // OK alone is not enough: the dialog must also have set exportWanted.
    if (answer != IDOK || !dialog.exportWanted)
        return;
    const WaitCursor wait;
    parts_.library.preExport(dialog.options());
}

void LibraryCommands::OnOpenFileButton() {
    ScopeTrace trace("OnOpenFileButton");
    std::vector<CString> extensions;
    const CStringList& audio = parts_.library.audioExtensions();
    // GetNext moves pos on and makes it null after the last entry, which ends the loop; an empty
    // list starts with null and adds nothing.
    for (POSITION pos = audio.GetHeadPosition(); pos;) extensions.push_back(audio.GetNext(pos));
    const QString path = QFileDialog::getOpenFileName(nullptr, "Open", QString(),
                                                      qtFileFilter(openFileFilter(extensions)));
    // Qt returns an empty path when the dialog is cancelled.
    if (path.isEmpty())
        return;
    // toStdString gives UTF-8, and the temporary string lives until the call returns.
    parts_.library.addFileToPlaylist(path.toStdString().c_str());
    parts_.playlist.updatePlaylist(1);
}
