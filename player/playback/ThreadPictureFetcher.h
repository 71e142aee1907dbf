// The album pictures read on a thread of their own (LatestJobThread): fetch() hands the
// request to the thread and returns; the thread reads the tag through the reader and done
// runs on the user-interface thread with the answer. A request waiting while another is read
// is replaced by a newer one, so that a quick walk through a list reads only the picture it
// stops at. Destroying the fetcher waits for the read in progress and drops what was not
// answered yet.
//
// fetch() and the destructor: user-interface thread. The reader must be safe to use from the
// fetcher's thread while nothing else reads through it at the same moment, or be thread-safe.
#pragma once

#include "player/playback/LatestJobThread.h"
#include "player/playback/PictureFetcher.h"

class ThreadPictureFetcher : public PictureFetcher {
public:
    explicit ThreadPictureFetcher(TrackReader& reader) : reader_(reader) {}
    ThreadPictureFetcher(const ThreadPictureFetcher&) = delete;
    ThreadPictureFetcher& operator=(const ThreadPictureFetcher&) = delete;

    void fetch(const CString& file, const CString& album, Done done) override;

private:
    TrackReader& reader_;
    LatestJobThread thread_;
};
