// Reads the comment text and the ReplayGain track gain of the file the play loop takes up.
// The program's fetcher reads on a thread of its own so that the user-interface thread never
// waits on the disk; the direct one (tests, a run without a window) reads at once.
#pragma once

#include <functional>

#include "platform/CString.h"
#include "player/playback/TrackReader.h"

class CommentsFetcher {
public:
    // gain is the track gain in dB, 0 when the file has none.
    using Done = std::function<void(CString comments, double gain)>;

    virtual ~CommentsFetcher() = default;
    // Reads file's comments and calls done on the user-interface thread. A later fetch may
    // take the place of one not begun yet: only the latest of a quick run is answered.
    virtual void fetch(const CString& file, Done done) = 0;

protected:
    static void read(TrackReader& reader, const CString& file, CString& comments, double& gain) {
        gain = 0.0;
        comments = reader.readComments(file, &gain);
    }
};

// Reads at once, on the calling thread, and calls done before returning.
class DirectCommentsFetcher : public CommentsFetcher {
public:
    explicit DirectCommentsFetcher(TrackReader& reader) : reader_(reader) {}
    void fetch(const CString& file, Done done) override {
        CString comments;
        double gain = 0.0;
        read(reader_, file, comments, gain);
        done(comments, gain);
    }

private:
    TrackReader& reader_;
};
