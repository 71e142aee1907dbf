#include "player/ThreadPictureFetcher.h"

#include <QMetaObject>

ThreadPictureFetcher::ThreadPictureFetcher(TrackReader& reader)
    : reader_(reader), answers_(std::make_unique<QObject>()), thread_([this] { run(); }) {}

ThreadPictureFetcher::~ThreadPictureFetcher() {
    {
        std::lock_guard<std::mutex> lock(lock_);
        stopping_ = true;
        waiting_.reset();
    }
    wake_.notify_one();
    thread_.join();
}

void ThreadPictureFetcher::fetch(const CString& file, const CString& album, Done done) {
    {
        std::lock_guard<std::mutex> lock(lock_);
        waiting_ = Request{file, album, std::move(done)};
    }
    wake_.notify_one();
}

void ThreadPictureFetcher::run() {
    for (;;) {
        Request request;
        {
            std::unique_lock<std::mutex> lock(lock_);
            wake_.wait(lock, [this] { return stopping_ || waiting_.has_value(); });
            if (stopping_)
                return;
            request = std::move(*waiting_);
            waiting_.reset();
        }
        std::vector<BYTE> picture;
        const bool found = reader_.readPicture(request.file, request.album, picture);
        // Queued to the receiver: if the fetcher goes first, Qt drops the call with it.
        QMetaObject::invokeMethod(
            answers_.get(),
            [done = std::move(request.done), found, picture = std::move(picture)]() mutable {
                done(found, std::move(picture));
            },
            Qt::QueuedConnection);
    }
}
