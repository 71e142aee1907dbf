#include "library/TagReaders.h"

#include <algorithm>

TagReaders::TagReaders(const CStringArray& paths, int threads, Reader reader)
    : paths(paths), reader(std::move(reader)) {
    const int total = paths.GetSize();
    if (threads <= 0)
        threads = defaultThreads();
    threads = std::min(threads, total);
    if (threads <= 1)
        return;
    songs.resize(static_cast<size_t>(total));
    ready = std::make_unique<std::atomic<unsigned char>[]>(static_cast<size_t>(total));
    workers.reserve(static_cast<size_t>(threads));
    for (int i = 0; i < threads; ++i) workers.emplace_back([this] { work(); });
}

TagReaders::~TagReaders() {
    stop();
    workers.clear();
}

int TagReaders::defaultThreads() {
    return std::max(1, static_cast<int>(std::thread::hardware_concurrency()));
}

void TagReaders::stop() {
    stopping.store(true);
    // A worker waiting for the consumer to catch up wakes on the count of taken files.
    taken.fetch_add(kWindow + 1);
    taken.notify_all();
}

void TagReaders::work() {
    const int total = paths.GetSize();
    for (;;) {
        const int index = nextClaim.fetch_add(1);
        if (index >= total || stopping.load())
            return;
        for (int seen = taken.load(); index >= seen + kWindow; seen = taken.load()) {
            taken.wait(seen);
            if (stopping.load())
                return;
        }
        songs[static_cast<size_t>(index)] = reader(paths[index]);
        ready[static_cast<size_t>(index)].store(1, std::memory_order_release);
        ready[static_cast<size_t>(index)].notify_one();
    }
}

SongPtr TagReaders::take(int index) {
    if (workers.empty())
        return reader(paths[index]);
    std::atomic<unsigned char>& flag = ready[static_cast<size_t>(index)];
    flag.wait(0, std::memory_order_acquire);
    SongPtr song = std::move(songs[static_cast<size_t>(index)]);
    taken.fetch_add(1);
    if (index % 64 == 0)
        taken.notify_all();
    return song;
}
