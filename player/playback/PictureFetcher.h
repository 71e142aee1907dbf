// Fetches a track's album picture for the album-art view. The program's fetcher reads the tag
// on a thread of its own so that the user-interface thread never waits on the disk; the
// direct one (tests, a run without a window) reads at once.
#pragma once

#include <functional>
#include <vector>

#include "platform/CString.h"
#include "platform/WinTypes.h"
#include "player/playback/TrackReader.h"

class PictureFetcher {
public:
    // found is false when the track has no picture (the picture is then empty).
    using Done = std::function<void(bool found, std::vector<BYTE> picture)>;

    virtual ~PictureFetcher() = default;
    // Reads the picture of file (album names it in the folder's picture files) and calls
    // done on the user-interface thread. A later fetch may take the place of one not begun
    // yet: only the latest request of a quick run of them is answered.
    virtual void fetch(const CString& file, const CString& album, Done done) = 0;
};

// Reads at once, on the calling thread, and calls done before returning.
class DirectPictureFetcher : public PictureFetcher {
public:
    explicit DirectPictureFetcher(TrackReader& reader) : reader_(reader) {}
    void fetch(const CString& file, const CString& album, Done done) override {
        std::vector<BYTE> picture;
        const bool found = reader_.readPicture(file, album, picture);
        done(found, std::move(picture));
    }

private:
    TrackReader& reader_;
};
