/*
 * Posts a job that reads one picture and returns an answer that hands it to done.
 */
#include "player/playback/ThreadPictureFetcher.h"

#include <utility>
#include <vector>

void ThreadPictureFetcher::fetch(const CString& file, const CString& album, Done done) {
    thread_.post([this, file, album, done = std::move(done)]() -> LatestJobThread::Answer {
        std::vector<BYTE> picture;
        const bool found = reader_.readPicture(file, album, picture);
        // Mutable because done takes the picture by move: the answer can deliver it once.
        return [done, found, picture = std::move(picture)]() mutable {
            done(found, std::move(picture));
        };
    });
}
