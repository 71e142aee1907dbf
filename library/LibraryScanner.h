// The scans of the library: Complete Rebuild, Search for new/modified files and Add music.
// A scan runs in phases: the music folders are looked at (missing, vacant, none there), the
// library is readied (a rebuild starts it afresh with the songs it keeps), the folders are
// walked and the tags read, the songs filed, and the library saved with the marker of the
// last scan. It asks nothing and shows nothing but its progress: the request says what was
// decided, the result what happened.
//
// Threads: the thread of the scan's task, or the calling thread of a rebuild without a window.
#pragma once

#include <functional>
#include <vector>

#include "library/CSong.h"
#include "library/FolderWalk.h"
#include "library/MusicFolderDevices.h"
#include "library/ScanRequest.h"
#include "platform/CString.h"
#include "platform/CStringArray.h"
#include "util/ProgressDialog.h"

class SongList;
class TagReaders;

namespace mdb {

class MusicLib;
class ScanFiling;

// How the scans run.
struct ScanOptions {
    // The threads that read tags during a scan; 0: one per core. Any number builds the same
    // library, byte for byte.
    int threads = 0;
    // Tests: an errno value the walk takes as the failure of reading the entries of folder
    // (after it read them); 0, or an empty function: none.
    std::function<int(const CString& folder)> folderListFault;
    // Where the scans look up the device a music folder is on; empty: stat().
    MusicFolderDevices::Lookup folderDevice;
    // Tests: what the tag readers call for each file found (on their threads); empty:
    // MusicLib::createSongFromFile.
    std::function<SongPtr(const CString& path)> readTag;
    // The rebuild of `jukovant rebuild`: it logs each tenth of its progress, and reads the
    // saved library (which no window loaded) when it needs to know the songs of a folder.
    bool withoutWindow = false;
};

// A music folder (in normal form) that held songs and looks like the mount point of a disk
// that is not mounted: there but empty, or on another device than the one recorded.
struct VacantFolder {
    CString folder;
    int songs = 0;
};

class LibraryScanner {
public:
    explicit LibraryScanner(MusicLib& lib) : lib_(lib) {}
    LibraryScanner(const LibraryScanner&) = delete;
    LibraryScanner& operator=(const LibraryScanner&) = delete;

    ScanOptions& options() { return options_; }

    // The scan, on the calling thread; dialog (may be null) shows its progress and its abort
    // flag stops it. A rebuild that does not finish leaves the library as it is on disk.
    ScanResult scan(const ScanRequest& request, ProgressDialog* dialog);
    // The vacant music folders among folders, with their songs (the scans keep them unless a
    // Complete Rebuild is told to drop them). Looked up in the whole library, also during a
    // search.
    std::vector<VacantFolder> vacantFolders(const CStringArray& folders,
                                            const CStringArray& exclusions);
    // What the latest scan did.
    const ScanResult& lastResult() const { return last_; }

private:
    struct Run;

    // The music folders that are missing or vacant; false when none is there (nothing
    // changes then).
    bool lookAtFolders(Run& run);
    // A rebuild keeps the songs of a music folder that is missing as a whole, or vacant.
    void keepSongsOfGoneFolders(Run& run);
    // A rebuild empties the library and files the kept songs again; the marker of the scan
    // under way is written.
    void readyLibrary(Run& run);
    // Walks the folders, hands their files to the readers and takes out the songs whose files
    // are gone. false when aborted.
    bool walkFolders(Run& run, TagReaders& readers, ScanFiling& filing);
    // The walk of a rebuild that hands the files over in path order, on a thread of its own
    // while the songs read are filed. false when aborted.
    bool walkWhileFiling(Run& run, FolderWalk::Setup setup, TagReaders& readers,
                         ScanFiling& filing);
    // Files the songs read. false when aborted.
    bool fileSongs(Run& run, TagReaders& readers, ScanFiling& filing);
    // Saves the library and the marker of the last scan, records the folders' devices.
    void save(Run& run, int total, const ScanFiling& filing);
    // The counts of the summary; the statistics counted again.
    void report(Run& run, int total, const ScanFiling& filing);
    void abort(Run& run, TagReaders& readers, ScanResult::Outcome outcome);

    CStringArray vacantAmong(const CStringArray& folders, const CStringArray& exclusions,
                             const MusicFolderDevices& devices);
    int songsUnder(const CString& folder) const;
    void keepSongsOfMissingFolders(const CStringArray& missingFolders, SongList& kept);
    // A Complete Rebuild adds again the songs of the saved library (the files on disk, not
    // yet replaced) that lie in the folders it could not read. The number added.
    int keepSavedSongsOfUnreadableFolders();
    int songsOfUnreadableFolders() const;
    // The songs of the walked music folders whose files are gone (a folder that is itself
    // missing, or one that could not be read, is left alone) are taken out. Their number.
    int removeMissingFiles(const CStringArray& folders, const CStringArray& exclusions,
                           const FolderWalk& walk);
    void reloadAfterAbort();

    MusicLib& lib_;
    ScanOptions options_;
    ScanResult last_;
};

}  // namespace mdb
