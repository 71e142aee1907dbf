// The album pictures read on a thread of their own: fetch() hands the request to the thread
// and returns; the thread reads the tag through the reader and hands the answer back to the
// user-interface thread, where done runs. A request waiting while another is read is replaced
// by a newer one, so that a quick walk through a list reads only the picture it stops at.
// Destroying the fetcher waits for the read in progress and drops what was not answered yet.
//
// fetch() and the destructor: user-interface thread. The reader must be safe to use from the
// fetcher's thread while nothing else reads through it at the same moment, or be thread-safe.
#pragma once

#include <QObject>
#include <condition_variable>
#include <memory>
#include <mutex>
#include <optional>
#include <thread>

#include "player/PictureFetcher.h"

class ThreadPictureFetcher : public PictureFetcher {
public:
    explicit ThreadPictureFetcher(TrackReader& reader);
    ~ThreadPictureFetcher() override;
    ThreadPictureFetcher(const ThreadPictureFetcher&) = delete;
    ThreadPictureFetcher& operator=(const ThreadPictureFetcher&) = delete;

    void fetch(const CString& file, const CString& album, Done done) override;

private:
    struct Request {
        CString file;
        CString album;
        Done done;
    };
    void run();

    TrackReader& reader_;
    // Receives the answers on the user-interface thread; gone with the fetcher, and the
    // answers queued for it with it.
    std::unique_ptr<QObject> answers_;
    std::mutex lock_;
    std::condition_variable wake_;
    std::optional<Request> waiting_;
    bool stopping_ = false;
    std::thread thread_;
};
