// Where the run stands in the playlist, kept in a small file of its own beside the settings while
// a song plays, so that a run that ends without closing its window (kill -9, a crash, the display
// gone) leaves its place for the next start. The settings store keeps the place of a clean end;
// a clean end removes this file, so a file found at the start is the newer of the two.
//
// The file is replaced as a whole (written beside, synced, renamed), never through a link, and
// read only when it is a regular file of at most kMaxBytes: its first line holds the row and the
// milliseconds ("3 61000"), the rest the song's file (which may hold any byte but NUL). Row -1
// is "nothing open". A file that reads otherwise is no place (logged). User-interface thread.
#pragma once

#include "platform/CString.h"

class PlaceFile {
public:
    static constexpr long kMaxBytes = 65536;

    struct Place {
        int row = -1;
        CString file;
        double seconds = 0;
    };

    // The file in the settings folder (platform::configDir()).
    PlaceFile();
    explicit PlaceFile(CString path) : path_(std::move(path)) {}

    // false when it could not be written: the reason is logged once, until a write works again
    // (the next one is 30 s later: a full disk says so once, not twice a minute).
    bool write(const Place& place) const;
    // The place of a run that did not end cleanly; false when there is no usable file (the
    // reason logged, except for a missing file).
    bool read(Place& place) const;
    // After a clean end: the settings hold the place.
    void remove() const;

    const CString& path() const { return path_; }

private:
    CString path_;
    mutable bool failing_ = false;
};
