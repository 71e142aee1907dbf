// The music library object: the one way into the library for the rest of the program. It
// holds the current playlist, the library view and the whole library kept aside during a
// search, the data folder (registry value DbLocation), the file extensions the tag library
// reads, the statistics line and the picture cache. Every list, playlist, scan, search,
// delete, tag edit and export operation is one of its members; the work is done behind it by
// the LibraryScanner, TagEdit and PlaylistFiles it owns and a LibraryExport for each export.
//
// Threads: the user-interface thread, or the worker task of one long operation (scan,
// delete, tag edit, export) while the user-interface thread waits in the progress dialog;
// never both at once, with one exception: the play goes on during a task, so the
// user-interface thread reads `playlist()` and its songs meanwhile (the play loop, the remote's
// transport keys), and no task touches them. The long operations get their progress dialog
// from the factory given to setProgressDialogs (a window-less one until the program gives
// its own).
#pragma once

#include <cstdint>
#include <functional>
#include <initializer_list>
#include <memory>
#include <string>
#include <string_view>
#include <thread>
#include <vector>

#include "library/CSong.h"
#include "library/ExportOptions.h"
#include "library/FilingOrder.h"
#include "library/LibraryScanner.h"
#include "library/ListRow.h"
#include "library/MDatabase.h"
#include "library/MFiles.h"
#include "library/PicCache.h"
#include "library/PlaylistFiles.h"
#include "library/ScanRequest.h"
#include "library/SearchPreparation.h"
#include "library/SearchRoom.h"
#include "library/SearchTexts.h"
#include "library/SongList.h"
#include "library/TagEdit.h"
#include "platform/CFile.h"
#include "platform/CString.h"
#include "platform/CStringArray.h"
#include "platform/CStringList.h"
#include "platform/WinTypes.h"
#include "util/ProgressDialog.h"
#include "util/WorkerThread.h"

class JVTag;

namespace mdb {

class MusicLib {
public:
    // Songs removed since the last compaction that make garbageCollect rebuild the store.
    static constexpr int kGarbageThreshold = 1428;

    MusicLib();
    MusicLib(const MusicLib&) = delete;
    MusicLib& operator=(const MusicLib&) = delete;
    // A library left with unsaved changes saves itself (the whole library, also during a
    // search).
    ~MusicLib();

    // Where long operations get their progress dialog.
    void setProgressDialogs(ProgressDialogFactory factory);

    // Data folder. An empty DbLocation stands for this system's data folder, which is made
    // when missing. A DbLocation that is not a full path, is missing or is no folder is used
    // for nothing: this run uses this system's data folder, DbLocation stays as stored, and a
    // "Warning" box (once per stored value) says so.
    void readDbLocation();
    // Why folder cannot be the data folder ("is not a full path", "does not exist", ...);
    // "" when it can.
    static CString dataFolderProblem(const CString& folder);
    // Makes folder the data folder of the database files and writes DbLocation (also when
    // unchanged).
    void setDbLocation(const CString& folder);
    // Makes folder the data folder of this run only: DbLocation stays as stored, and
    // readDbLocation gives folder from now on. An empty folder goes back to DbLocation.
    void setRunDbLocation(const CString& folder);
    CString getDbLocation() const { return dbLocation; }

    // Re-reads DbLocation, empties the library and, unless noRead, loads it. 0.
    int init(int noRead);
    // 1 when Jukovant.jv is no longer the file last loaded (also after the library's own
    // saves).
    BOOL checkReReadDb();
    int readDb();
    int writeDb();
    int deleteSongFromPlaylist(SongListNode* node);
    // Shows a new folder on the dialog (may be null), then adds the song: 1 added, 0 known.
    int addSongToDb(ProgressDialog* dialog, const SongPtr& song, const CString& path);
    // Takes the song of path (which is in the file list) out of the library. 1.
    int removeSongFromDb(const CString& path);
    static CString readComments(const CString& path, double* gain);

    // "%d Genres, %d Artists, %d Albums, %d Songs", counted when not cached.
    CString getStatistics();
    CString countStatistics();

    // The search narrows `library()`; `wholeLibrary` keeps the whole library meanwhile.
    void SearchSetup();
    int Search(CString text);
    // Search in two steps, so that the finding can run off the user-interface thread:
    // findSongs only reads `library()` (nothing may change it meanwhile) and may run on any
    // thread; showFound narrows `library()` to what was found, on the library's own thread.
    struct Found {
        std::unique_ptr<MDatabase> songs;
        int count = 0;
        // Set instead of songs when every song searched holds the words: that tree itself.
        const MDatabase* everySongOf = nullptr;
    };
    Found findSongs(const CString& text);
    // The same over the whole library, however `library()` is narrowed now.
    Found findInWholeLibrary(const CString& text);
    int showFound(Found& found);
    // A result of no song, which showFound narrows `library()` to (a search's words may have
    // found nothing where the trees of words before them found songs).
    static Found nothingFound();
    int iSearch(CString word, MDatabase* source, MDatabase* target);
    void SearchClear();
    void SearchCancel();

    // Scans (library/LibraryScanner.h). The scan asks nothing: request says what the user
    // decided. On the calling thread, its progress on dialog (may be null).
    ScanResult scan(const ScanRequest& request, ProgressDialog* dialog = nullptr);
    // The scan as a task under a progress dialog, which the user may abort.
    ScanResult scanUnderProgress(const ScanRequest& request);
    // The Complete Rebuild of a run without a window, on the calling thread, logged. 0; 1
    // when it saved the library but some folders could not be read (lastScan().unreadable
    // names them; their songs are kept); -1 when the library could not be saved or none of
    // the music folders was found (the library on disk is then as it was).
    int RebuildOnly(CStringArray& folders, CStringArray& exclusions);
    // The music folders that held songs and look like the mount point of a disk that is not
    // mounted; a Complete Rebuild keeps their songs unless the request drops them.
    std::vector<VacantFolder> vacantFolders(const CStringArray& folders,
                                            const CStringArray& exclusions);
    ScanOptions& scanOptions() { return scanner.options(); }
    const ScanResult& lastScan() const { return scanner.lastResult(); }
    // A song from the file's tag; an empty song when the tag cannot be read.
    static SongPtr createSongFromFile(const CString& path);
    // The song of the file at path from the tag read from it: an empty genre, artist or
    // album reads " unknown", an empty title is the path (shown as the file's name).
    static SongPtr songFromTagFacade(JVTag& tag, const CString& path);
    static void defaultUnknown(CString& value);

    // Lists of the library view. Rows come in the order the window adds them; nothing is
    // emptied first. Labels the tree does not hold list nothing (and are added empty).
    int getGenres(ListRows& rows);
    // The library's genres and the standard genre names, each once, in byte order.
    int getGenresForEdit(CStringArray& names);
    int getArtists(const CString& genre, ListRows& rows);
    int getAlbums(const CString& genre, const CString& artist, ListRows& rows, int alphabetical);
    // Item data: the title record's offset.
    int getSongs(const CString& genre, const CString& artist, const CString& album, ListRows& rows);
    SongPtr findSong(const CString& genre, const CString& artist, const CString& album,
                     const CString& title);
    // The path at index of the sorted file list; "" outside it.
    CString getFileAt(int index);
    // 1 and a new[] block of *len bytes in *data that the caller frees; 0 without a picture.
    static int readPicture(const CString& path, BYTE** data, int* len, const CString& name);

    // The current playlist. Item data of displayPlaylist: the node's address.
    int displayPlaylist(ListRows& rows);
    int addSongToPlaylist(const SongPtr& song);
    // 1 when the file's tag was read and the song appended (and added to the library).
    int addFileToPlaylist(const CString& path);
    int addAlbumToPlaylist(const CString& genre, const CString& artist, const CString& album);
    int addArtistToPlaylist(const CString& genre, const CString& artist);
    int addGenreToPlaylist(const CString& genre);
    void updatePlaylist(SongPtr oldSong, SongPtr newSong);
    void movePlaylistUp(int index);

    // Playlist files (library/PlaylistFiles.h): m3u files in the folder "playlists" of the
    // data folder. A name that is empty, holds '/' or starts with '.' is refused (logged), so
    // no operation reaches outside that folder.
    int getPlaylistNames(CStringArray& names);
    int getPlaylistNames(ListRows& rows);
    // 0, or -1 when the playlist cannot be read ("alert" box).
    int getSongsInPlaylist(const CString& name, CStringArray& descriptions, CStringArray& paths,
                           std::vector<int>& lengths);
    // 0 all found, 1 some not found (listed in errors), -1 not read.
    int loadPlaylist(const CString& name, CString& errors);
    // loadPlaylist without a box, for a playlist only the program writes ("Last", which every
    // save replaces by a rename): a symbolic link in its place is not followed, and anything
    // but a regular file is refused. -1 when it is missing (unreadable stays empty) or cannot
    // be read (the reason in unreadable).
    int loadOwnPlaylist(const CString& name, CString& errors, CString& unreadable);
    // Each save replaces the file as a whole (PlaylistFileSave). Saving songs as "Last" keeps
    // the "Last" it replaces as "Previous", unless that was empty. 1 saved, 0 not.
    int savePlaylist(SongList& songs, const CString& name);
    int savePlaylist(const CString& name);
    int savePlaylist(const CStringArray& paths, const CString& name);
    // 1 renamed (or already so named), 0 refused because newName exists and overwrite is not
    // 1, -1 when it failed (no such playlist, bad name, the rename itself failed).
    int renamePlaylist(const CString& oldName, const CString& newName, int overwrite);
    void deletePlaylist(const CString& name);
    void MovePlaylistsToDir();
    static bool isPlaylistName(const CString& name);

    // The songs a selection covers, each once, from the library view.
    void searchForMp3s(SongList& result, const SongPtr& selection);

    // Random playlists and shuffle, with the program's 15-bit generator.
    int countSongsInGenre(const CString& genre, std::vector<DWORD>& offsets);
    void getRandomPlaylist(const CString& genre);
    void RandomizePlaylist();
    void shufflePlaylist();

    // Tag edits (library/TagEdit.h): selection names the songs, edited holds only the
    // changed fields. 1 when the edit ran, 0 refused or cancelled. A tag edit that a kill or
    // a crash cut short is set right by init once the library is loaded.
    BOOL preModifyID3(const SongPtr& selection, const SongPtr& edited);
    // The edit itself, on the task's thread. It leaves the playlist alone: the songs it
    // wrote go into rewritten (when given), which the caller hands to updatePlaylist once
    // the task has ended.
    int modifyID3(ProgressDialog* dialog, SongList* songs, const SongPtr& edited, CString* errors,
                  SongList* rewritten = nullptr);

    // Deletes from the library (never from disk). paths gets the files of the selection.
    BOOL preDeleteSong(const SongPtr& selection, CStringArray* paths);
    int removeSongs(ProgressDialog* dialog, SongList* songs, CString* errors);
    void DeleteDb();

    // Export of the library view's tag data as CSV and HTML.
    void preExport(const ExportOptions& options);

    // Rebuilds the store without its unlinked records when 1428 or more songs were removed
    // since the last time, or when forced. 1 when it rebuilt.
    BOOL garbageCollect(ProgressDialog* dialog, int force);

    // The current playlist and the library view (a search result while one is shown), which
    // most of the program reads and changes through the facade's members and directly.
    SongList& playlist() { return playlist_; }
    const SongList& playlist() const { return playlist_; }
    MDatabase& library() { return library_; }
    const MDatabase& library() const { return library_; }
    // The songs of the library as last counted (getStatistics), for progress ranges.
    int songTotal() const { return songTotal_; }

    // Whether the latest writeDb could not save the library (the files on disk are
    // unchanged).
    bool lastSaveFailed() const { return saveFailed != 0; }
    // The extensions of the files the tag library reads, in lower case.
    const CStringList& audioExtensions() const { return extensions; }

private:
    friend class LibraryScanner;
    friend class TagEdit;

    // The songs under a selection, each once; met holds the paths already taken.
    void searchForArtists(SongList& result, MList artists, MFiles& met);
    void searchForAlbums(SongList& result, MList albums, MFiles& met);
    void searchForSongs(SongList& result, MList titles, const CString& file, MFiles& met);

    Found findSongsIn(const MDatabase& source, const CString& text);
    // While a search is set up and `library()` shows the whole library again, `wholeLibrary`
    // follows every change, so that clearing or cancelling the search never brings back an
    // outdated count or store.
    void followWholeLibrary();
    // Puts the whole library back in `library()` before a change (the search stays set up).
    void showWholeLibrary();
    // Adds the entries of a playlist file's bytes to the playlist; loadPlaylist's result.
    int addEntries(const std::string& bytes, CString& errors);
    // Runs a change on the whole library, also while `library()` shows a search result.
    template <typename Change>
    int onWholeLibrary(Change change);
    bool isAborted(ProgressDialog* dialog) const;
    // The work of a delete or a tag edit: work(song, path) for every song in order, shown on
    // the dialog (when there is one) under title; then the store is compacted when due, the
    // library saved and its statistics counted again.
    void workThroughSongs(ProgressDialog* dialog, const char* title, SongList* songs,
                          const std::function<void(const SongPtr&, const CString&)>& work);
    // Shows dialog with task until the task ends, then errors (when any) in an "alert" box.
    // The dialog goes before the task: it gives up the task's thread handle.
    static void runTask(std::unique_ptr<ProgressDialog> dialog, WorkerThread& task,
                        const CString& errors);

    SongList playlist_;
    MDatabase library_;
    int songTotal_ = 0;
    int searching = 0;
    MDatabase wholeLibrary;
    PicCache picCache{1000};
    CString dbLocation;
    // Follows dbLocation.
    PlaylistFiles playlistFiles{dbLocation};
    CStringList extensions;
    CString statistics;
    ProgressDialogFactory progressDialogs;
    CString runDbLocation;
    // The unusable DbLocation the user was last told about.
    CString reportedDbLocation;
    bool narrowed = false;  // `library()` holds a search result
    // The " all" record getArtists last met, with the list it lies in (by its head word) and
    // the store's state then: the albums of every artist are asked for next, and finding
    // " all" again walks the whole list (tens of thousands of artists at a million songs).
    struct KnownAll {
        int listHead = -1;
        int record = 0;
        uint64_t store = 0;
        uint64_t changes = 0;
    };
    KnownAll artistsAll;
    // The list under the labels, without adding anything, " all" among the artists found
    // through artistsAll while it holds.
    MList listUnder(std::initializer_list<CString> labels);
    // The folded texts of the store searched last, kept for the next search of it.
    SearchTexts searchTexts;
    // The memory a search works in, kept for the next one: fresh memory costs a large
    // search more than finding its songs. Never null.
    std::unique_ptr<SearchRoom> searchRoom = std::make_unique<SearchRoom>();
    // Makes the first searches' memory ready while the search row is open (it only writes
    // memory of its own until it hands it over; joined before the room goes).
    SearchPreparation searchPreparation;
    // What countStatistics counted last, and in which store as it was then.
    struct Counted {
        uint64_t store = 0;
        uint64_t changes = 0;
        CString statistics;
        int songs = 0;
    };
    Counted counted;
    int saveFailed = 0;
    LibraryScanner scanner{*this};
    TagEdit tagEdit{*this};
};

}  // namespace mdb
