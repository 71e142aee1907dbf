// The playlist beside the library lists and what is done to it: filling it from the library's
// playlist, saving it ("Last" after every change, under a name on Save), clearing, shuffling
// and randomizing it, the loader and editor dialog, moving and deleting entries, playing an
// entry on a double-click, and the quick play of a song outside it. The play loop is told of
// every change. User-interface thread.
#pragma once

#include <QDateTime>
#include <functional>
#include <memory>

#include "controls/window/NavRouter.h"
#include "controls/window/WindowCallbacks.h"
#include "library/MusicLib.h"
#include "player/lists/LibraryLists.h"
#include "player/mainwindow/MainWindowControls.h"
#include "player/playback/LatestJobThread.h"
#include "player/playback/PlaybackLoop.h"

class CPlaylistDlg;
class CPlaylistNameDlg;
class NavWindow;

class PlaylistCommands {
public:
    // What the commands need of the window; all outlive the commands. loop is the window's
    // (null before the start-up made it).
    struct Parts {
        MainWindowControls& controls;
        mdb::MusicLib& library;
        LibraryLists& lists;
        const std::unique_ptr<PlaybackLoop>& loop;
        LibraryListsHost& host;
        PlayerView& view;
        NavRouter& router;
        NavWindow& mainWindow;
        WindowCallbacks& callbacks;
        CWnd& window;  // the main window, which runs the loop on a posted message
        QWidget* dialogParent;
        // Reads a playlist entry's tags afresh for its quick play, on a thread of the
        // commands' own; safe to use from there.
        TrackReader& tracks;
    };
    explicit PlaylistCommands(const Parts& parts);

    // The playlist list refilled from the library's playlist, the last row selected, and the
    // loop told; save stores "Last".
    void updatePlaylist(BOOL save);
    // Refilled after the entries' texts changed, the selection kept.
    void updatePlaylistPostEdit();
    // Saves the playlist as name. "Last" is saved also when the playlist is empty (a cleared
    // playlist stays cleared), but not before the start has restored it: until then an
    // empty playlist says nothing of what "Last" holds. Under any other name an empty
    // playlist is not saved.
    void SavePlaylist(const CString& name);
    // The start has loaded "Last" into the playlist (or found nothing to load); whole is
    // false when entries of it were not found (a disk that is not mounted, say).
    void playlistRestored(bool whole);
    // At the end of the run: saves "Last" unless it still holds entries the start did not
    // find and the playlist has not been changed since, so that a list whose songs were away
    // for one run comes back whole when they are back.
    void storeLast();

    void OnMenuClearplaylist();
    void OnMenuShuffleplaylist();
    // Reorders the playlist, or fills an empty one with random songs of the selected genre.
    void OnMenuRandomizePlaylist();
    void OnMenuLoadplaylist();
    void OnMenuEditPlaylist();
    void LoadPlaylist(const CString& name);
    // Asks for a name (askName) or names the playlist by the time.
    void OnMenuSaveplaylist(bool askName = true);
    // Rows row and row - 1 were swapped on screen: the playlist follows, and the play index
    // stays on the entry it named.
    void movePlaylistUp(int row);
    void OnSelchangePlaylist();
    void OnDblclkPlaylist();
    // The selected entry leaves the playlist.
    void deleteSelectedEntry();
    // Plays the song selected in list (songs or playlist) without adding it. A playlist
    // entry's tags are read afresh from its file, away from this thread: it plays once they
    // are read.
    void OnQuickPlay(ListKind list);

    // The entry text selected last; what the status line shows for the playlist.
    const CString& currentEntry() const { return currentEntry_; }
    void noteSelection();
    // The playlist dialog while it is open, else null.
    CPlaylistDlg* openDialog() const { return openDialog_; }

    // The name a Save without asking gives the playlist: local time as yymmdd-hhmmss.
    static CString timeStampName(const QDateTime& when);

    // Dialog seams: tests answer the dialogs without showing them.
    std::function<int(CPlaylistNameDlg&)> runNameDialog;
    std::function<int(CPlaylistDlg&)> runPlaylistDialog;

private:
    void fill();
    void refillAfterReorder();
    void openPlaylistDialog(BOOL editMode);
    PlaybackLoop* loop() const { return parts_.loop.get(); }

    Parts parts_;
    CString currentEntry_;
    CPlaylistDlg* openDialog_ = nullptr;
    bool restored_ = false;
    // "Last" on disk holds entries the playlist lacks, and nothing has changed the playlist.
    bool keepLast_ = false;
    // Last member: gone first, with the answers it has not given yet.
    LatestJobThread quickReads_;
};
