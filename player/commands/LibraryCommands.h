// The music library's commands of the main window: adding music folders through the folder
// chooser, searching the folders for new or changed files, a complete rebuild, editing the
// tags of what a library list selects or deleting it from the library, exporting the library,
// and opening one file into the playlist. User-interface thread.
#pragma once

#include <functional>
#include <memory>

#include "config/FolderChooser.h"
#include "config/JVConfig.h"
#include "library/MusicLib.h"
#include "player/lists/LibraryLists.h"
#include "player/mainwindow/MainWindowControls.h"
#include "player/playback/PlaybackLoop.h"
#include "player/commands/PlaylistCommands.h"
#include "player/lists/SearchRow.h"

class CExportDlg;
class CTagEditDlg;

class LibraryCommands {
public:
    // What the commands need of the window; all outlive the commands.
    struct Parts {
        MainWindowControls& controls;
        mdb::MusicLib& library;
        JVConfig& settings;
        LibraryLists& lists;
        const std::unique_ptr<PlaybackLoop>& loop;
        LibraryListsHost& host;
        PlayerView& view;
        SearchRow& search;
        PlaylistCommands& playlist;
        // Starts the window's library again from the data folder (after a failed scan).
        std::function<void()> reinit;
        QWidget* dialogParent;
    };
    explicit LibraryCommands(const Parts& parts);

    void OnMenuAddMusic();
    void OnMenuSearchNew();
    void OnMenuCompleteRebuild();
    // The tag editor for what list selects; the chosen changes written to every file.
    void editTags(ListKind list);
    // What list selects leaves the library (after a question); its files stay and are
    // excluded from later scans.
    void deleteFromLibrary(ListKind list);
    void OnMenuExportLibrary();
    void OnOpenFileButton();

    // The folders of chosen that were not music folders before (those a failed add removes).
    static CStringArray foldersAddedBy(const CStringArray& before, const CStringArray& chosen);

    // Seams: tests answer the dialogs without showing them.
    std::function<std::unique_ptr<FolderChooser>(const CString& start)> folderChooser;
    std::function<int(CTagEditDlg&)> runTagEditDialog;
    std::function<int(CExportDlg&)> runExportDialog;

private:
    void rescan(int newOnly);
    // The song the tag editor starts from for list; null when there is nothing to edit.
    SongPtr songFor(ListKind list);
    void changeSongs(const SongPtr& song, bool deleting, CTagEditDlg* dialog);
    PlaybackLoop* loop() const { return parts_.loop.get(); }

    Parts parts_;
};
