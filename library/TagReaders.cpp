#include "library/TagReaders.h"

#include <algorithm>

#include "platform/UsableCores.h"

TagReaders::TagReaders(int threads, Reader reader)
    : reader(std::move(reader)), chunks(new std::atomic<Slot*>[kChunks]) {
    for (int i = 0; i < kChunks; ++i) chunks[static_cast<size_t>(i)].store(nullptr);
    if (threads <= 0)
        threads = defaultThreads();
    if (threads <= 1)
        return;
    workers.reserve(static_cast<size_t>(threads));
    for (int i = 0; i < threads; ++i) workers.emplace_back([this] { work(); });
}

TagReaders::TagReaders(const CStringArray& paths, int threads, Reader reader)
    : TagReaders(std::max(1, std::min(threads <= 0 ? defaultThreads() : threads,
                                      paths.GetSize())),
                 std::move(reader)) {
    for (int i = 0; i < paths.GetSize(); ++i) add(paths[i]);
    close();
}

TagReaders::~TagReaders() {
    stop();
    workers.clear();
    for (int i = 0; i < kChunks; ++i) delete[] chunks[static_cast<size_t>(i)].load();
}

int TagReaders::defaultThreads() {
    return platform::usableCores();
}

void TagReaders::add(const CString& path) {
    std::atomic<Slot*>& chunk = chunks[static_cast<size_t>(added / kChunk)];
    if (!chunk.load(std::memory_order_relaxed))
        chunk.store(new Slot[kChunk], std::memory_order_release);
    // The slot is the producer's until published.
    slot(added).path = path;
    ++added;
}

void TagReaders::publish() {
    if (published.load(std::memory_order_relaxed) == added)
        return;
    published.store(added, std::memory_order_release);
    published.notify_all();
}

void TagReaders::close() {
    published.store(added | kClosed, std::memory_order_release);
    published.notify_all();
}

bool TagReaders::awaitPublished(int count) const {
    for (int64_t seen = published.load(std::memory_order_acquire);;
         seen = published.load(std::memory_order_acquire)) {
        if ((seen & (kClosed - 1)) >= count)
            return true;
        if (seen & kClosed)
            return false;
        published.wait(seen, std::memory_order_acquire);
    }
}

void TagReaders::stop() {
    stopping.store(true);
    // A worker waits either for its path or for the consumer to catch up.
    published.fetch_or(kClosed);
    published.notify_all();
    taken.fetch_add(kWindow + 1);
    taken.notify_all();
}

void TagReaders::work() {
    for (;;) {
        const int index = claimed.fetch_add(1);
        for (int64_t seen = published.load(std::memory_order_acquire);
             index >= (seen & (kClosed - 1)); seen = published.load(std::memory_order_acquire)) {
            if (seen & kClosed)
                return;
            published.wait(seen, std::memory_order_acquire);
        }
        for (int seen = taken.load(); index >= seen + kWindow; seen = taken.load()) {
            if (stopping.load())
                return;
            taken.wait(seen);
        }
        if (stopping.load())
            return;
        Slot& next = slot(index);
        next.song = reader(next.path);
        next.done.store(1, std::memory_order_release);
        next.done.notify_one();
    }
}

SongPtr TagReaders::take(int index) {
    Slot& s = slot(index);
    if (workers.empty())
        return reader(s.path);
    s.done.wait(0, std::memory_order_acquire);
    SongPtr song = std::move(s.song);
    taken.fetch_add(1);
    if (index % 64 == 0)
        taken.notify_all();
    return song;
}
