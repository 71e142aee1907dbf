// The comments and track gain read on a thread of their own (LatestJobThread): fetch() hands
// the request to the thread and returns; done runs on the user-interface thread with what
// was read. A request waiting while another is read gives way to a newer one. Destroying the
// fetcher waits for the read in progress and drops what was not answered yet.
//
// fetch() and the destructor: user-interface thread. The reader must be safe to use from the
// fetcher's thread while other threads read other files through it.
#pragma once

#include "player/playback/CommentsFetcher.h"
#include "player/playback/LatestJobThread.h"

class ThreadCommentsFetcher : public CommentsFetcher {
public:
    explicit ThreadCommentsFetcher(TrackReader& reader) : reader_(reader) {}
    ThreadCommentsFetcher(const ThreadCommentsFetcher&) = delete;
    ThreadCommentsFetcher& operator=(const ThreadCommentsFetcher&) = delete;

    void fetch(const CString& file, Done done) override;

private:
    TrackReader& reader_;
    LatestJobThread thread_;
};
