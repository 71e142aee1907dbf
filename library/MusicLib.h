// The music library object: the one way into the library for the rest of the program. It
// holds the current playlist, the library view and the whole library kept aside during a
// search, the data folder (registry value DbLocation), the file extensions the tag library
// reads, the statistics line and the picture cache. Every list, playlist, scan, search,
// delete, tag edit and export operation is one of its members.
//
// Threads: the user-interface thread, or the worker task of one long operation (scan,
// delete, tag edit, export) while the user-interface thread waits in the progress dialog;
// never both at once. The long operations get their progress dialog from the factory given
// to setProgressDialogs (a window-less one until the program gives its own).
#pragma once

#include "library/CSong.h"
#include "library/MDatabase.h"
#include "library/MFiles.h"
#include "library/PicCache.h"
#include "library/SongList.h"
#include "platform/CFile.h"
#include "platform/CString.h"
#include "platform/CStringArray.h"
#include "platform/CStringList.h"
#include "platform/WinTypes.h"
#include "util/ProgressDialog.h"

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

    // Data folder. An empty DbLocation stands for this system's data folder.
    void readDbLocation();
    // Makes folder the data folder of the database files and writes DbLocation (also when
    // unchanged).
    void setDbLocation(const CString& folder);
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

    // The search narrows `library`; `wholeLibrary` keeps the whole library meanwhile.
    void SearchSetup();
    int Search(CString text);
    int iSearch(CString word, MDatabase* source, MDatabase* target);
    void SearchClear();
    void SearchCancel();

    // Scans: Complete Rebuild (0, 0), Search for new/modified files (1, 0), Add music (0, 1).
    // Asks first (not for Add music), runs the walk as a task under a progress dialog and
    // shows the summary. 1 when the scan ran to its end; 0 when declined, without folders,
    // or aborted.
    int Scan(CStringArray& folders, CStringArray& exclusions, int newOnly, int addOnly);
    // The Complete Rebuild of a run without a window, on the calling thread, logged. 0, or
    // -1 when the library could not be saved.
    int RebuildOnly(CStringArray& folders, CStringArray& exclusions);
    // The scan itself; the summary text. dialog may be null.
    CString scanDirectories(const CStringArray& folders, const CStringArray& exclusions,
                            ProgressDialog* dialog, int newOnly, int addOnly);
    int walkFolder(ProgressDialog* dialog, CStringArray& songsFound, const CStringArray& exclusions,
                   const CString& folder, int newOnly, int addOnly, const CFileStatus& lastScan);
    // Search for new/modified files also takes out the songs whose files are gone from the
    // music folders (a folder that is itself missing, such as an unmounted disk, is left
    // alone). Their number.
    int removeMissingFiles(const CStringArray& folders, const CStringArray& exclusions);
    static BOOL fileNewerThan(const CString& path, const CFileStatus& lastScan);
    // A song from the file's tag; an empty song when the tag cannot be read.
    static SongPtr createSongFromFile(const CString& path);
    static SongPtr songFromTagFacade(JVTag& tag);
    static void defaultUnknown(CString& value);

    // Rebuilds the store without its unlinked records when 1428 or more songs were removed
    // since the last time, or when forced. 1 when it rebuilt.
    BOOL garbageCollect(ProgressDialog* dialog, int force);

    SongList playlist;
    MDatabase library;
    int searching = 0;
    MDatabase wholeLibrary;
    PicCache picCache{1000};
    CString dbLocation;
    int songTotal = 0;
    CStringList extensions;
    CString statistics;
    MFiles* searchFiles = nullptr;
    int rebuildOnly = 0;
    // 1 when the latest writeDb could not save the library (the files on disk are unchanged).
    int lastSaveFailed = 0;

private:
    // While a search is set up and `library` shows the whole library again, `wholeLibrary`
    // follows every change, so that clearing or cancelling the search never brings back an
    // outdated count or store.
    void followWholeLibrary();
    // Runs a change on the whole library, also while `library` shows a search result.
    template <typename Change>
    int onWholeLibrary(Change change);
    // A rebuild that did not finish is never kept: the library returns to what is on disk.
    void reloadAfterAbort();
    bool isAborted(ProgressDialog* dialog) const;

    ProgressDialogFactory progressDialogs;
    bool narrowed = false;  // `library` holds a search result
};

}  // namespace mdb
