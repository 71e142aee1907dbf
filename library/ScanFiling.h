// The filing side of a scan: the songs the tag readers hand over are filed into the library
// one by one in path order (ScanFiling), and a walk may hand its files to the readers as it
// finds them (ReaderFeed), on a thread of its own while the songs are filed.
#pragma once

#include <vector>

#include "library/FolderWalk.h"
#include "library/TagReaders.h"
#include "library/UnreadableFolders.h"
#include "platform/CString.h"
#include "platform/CStringArray.h"
#include "util/ProgressDialog.h"

namespace mdb {

class MusicLib;

// Files the songs the tag readers hand over and counts them for the scan's summary. The
// progress (the dialog's bar, the log lines of a rebuild without a window) needs the number
// of files: the songs filed before the walk has ended wait for theirs.
class ScanFiling {
public:
    // A folder found unreadable while filing goes into unreadable; logProgress: a rebuild
    // without a window logs each tenth of its progress.
    ScanFiling(MusicLib& lib, ProgressDialog* dialog, TagReaders& readers,
               UnreadableFolders& unreadable, bool logProgress)
        : lib(lib),
          dialog(dialog),
          readers(readers),
          unreadable(unreadable),
          logProgress(logProgress) {}

    int filed() const { return next; }
    // Files the next song, waiting until it is read. A file gone or out of reach since the
    // walk is passed over (an unreachable one notes its folder as unreadable);
    // one whose tag cannot be read is filed under " unknown". A new/modified search first
    // takes out the song the library has of the same file.
    void fileNext(int newOnly);
    // The walk has ended with count files: the progress catches up.
    void totalKnown(int count);

    // Whether the system says that nothing is at a path (not: that it cannot look), for an
    // error of stat or opendir.
    static bool isGoneError(int error);

    int passedOver = 0;
    int good = 0;
    int added = 0;
    int modified = 0;
    // The log lines of the songs filed with a missing genre, artist, album or title.
    CStringArray incomplete;

private:
    // The log line of a rebuild without a window when song i passes the next tenth.
    void progress(int i);

    MusicLib& lib;
    ProgressDialog* const dialog;
    TagReaders& readers;
    UnreadableFolders& unreadable;
    const bool logProgress;
    int next = 0;
    int total = -1;
    double threshold = 0.1;
    // The songs filed before the total was known whose progress is still to be given.
    std::vector<int> pending;
    CString pendingLine3;
};

// The walk's files handed to the tag readers as they are found, published after each
// folder.
class ReaderFeed : public FoundFiles {
public:
    explicit ReaderFeed(TagReaders& readers) : readers(readers) {}
    void found(const CString& path) override { readers.add(path); }
    void folderListed() override { readers.publish(); }

private:
    TagReaders& readers;
};

}  // namespace mdb
