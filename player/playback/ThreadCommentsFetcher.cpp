/*
 * Posts a job that reads comments and gain into locals of its own and returns an answer calling
 * done with copies of them.
 */
#include "player/playback/ThreadCommentsFetcher.h"

#include <utility>

void ThreadCommentsFetcher::fetch(const CString& file, Done done) {
    thread_.post([this, file, done = std::move(done)]() -> LatestJobThread::Answer {
        CString comments;
        double gain = 0.0;
        read(reader_, file, comments, gain);
        return [done, comments, gain] { done(comments, gain); };
    });
}
