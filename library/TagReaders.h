// Reads the tags of a list of files on several threads ahead of one consumer that takes the
// songs strictly in list order, so that what the consumer builds does not depend on the
// number of threads. The list may grow while the workers read: a walk adds the files as it
// finds them, so reading starts before the walk ends. Workers claim files in list order and
// never run more than a window of files ahead of the consumer, which bounds the songs held
// at once.
//
// Threads: add(), publish(), close() and count() belong to the producer's thread; take(),
// path(), awaitPublished() and the destructor to the consumer's, which may be the same one or
// another (count() is the consumer's too once the producer has closed the list and ended). A
// song is created on a worker and handed over whole through its slot's flag; from then on it
// belongs to the consumer (its count is a plain int, see RefPtr).
#pragma once

#include <atomic>
#include <cstdint>
#include <functional>
#include <memory>
#include <thread>
#include <vector>

#include "library/CSong.h"
#include "platform/CString.h"
#include "platform/CStringArray.h"

class TagReaders {
public:
    // Makes the song of one path; called on the workers, so it must be re-entrant.
    using Reader = std::function<SongPtr(const CString& path)>;

    // Starts threads workers (0: one per core) that read the paths as they are added. With
    // one thread no worker starts: take() reads on the calling thread.
    TagReaders(int threads, Reader reader);
    // The same over a whole list, added and closed at once.
    TagReaders(const CStringArray& paths, int threads, Reader reader);
    // Stops the workers (they finish the file each is reading) and waits for them.
    ~TagReaders();
    TagReaders(const TagReaders&) = delete;
    TagReaders& operator=(const TagReaders&) = delete;

    // Appends a path to the list; the workers see it after the next publish() or close().
    void add(const CString& path);
    // Wakes the workers for the paths added so far.
    void publish();
    // No more paths will be added.
    void close();
    // The paths added so far.
    int count() const { return added; }
    // Waits until at least count paths are published (true), or the list is closed with
    // fewer (false).
    bool awaitPublished(int count) const;

    // The song of the path at index, waiting until it is read. Indexes must be taken in order
    // 0, 1, 2, ... each once, and below count().
    SongPtr take(int index);
    // The path at index (below count()).
    const CString& path(int index) const { return slot(index).path; }
    // Asks the workers to stop after their current file (for an abort); take() must not be
    // called afterwards.
    void stop();

    int threadCount() const { return static_cast<int>(workers.size()); }
    // The number of threads a value of 0 stands for: one per core the process may run on.
    static int defaultThreads();

private:
    struct Slot {
        CString path;
        SongPtr song;
        std::atomic<unsigned char> done{0};
    };
    // Slots live in chunks that never move, listed in a table of fixed size, so that a
    // worker finds its slot without a lock while more are added.
    static constexpr int kChunk = 4096;
    static constexpr int kChunks = 1 << 16;
    Slot& slot(int index) const {
        return chunks[static_cast<size_t>(index / kChunk)].load(std::memory_order_acquire)
            [index % kChunk];
    }
    void work();

    // How far the workers may run ahead of the consumer, in files.
    static constexpr int kWindow = 2048;
    // In published: no more paths come.
    static constexpr int64_t kClosed = int64_t{1} << 32;

    Reader reader;
    std::unique_ptr<std::atomic<Slot*>[]> chunks;
    int added = 0;
    // The paths the workers may read (and kClosed once close() was called); a worker waits
    // on it for the path of its ticket.
    std::atomic<int64_t> published{0};
    // Tickets: each worker takes the next index before it waits for its path.
    std::atomic<int> claimed{0};
    std::atomic<int> taken{0};
    std::atomic<bool> stopping{false};
    std::vector<std::jthread> workers;
};
