// Reads the tags of a list of files on several threads ahead of one consumer that takes the
// songs strictly in list order, so that what the consumer builds does not depend on the
// number of threads. Workers claim files in list order and never run more than a window of
// files ahead of the consumer, which bounds the songs held at once.
//
// Threads: take() and the destructor belong to the consumer's thread. A song is created on a
// worker and handed over whole through its slot's flag; from then on it belongs to the
// consumer (its count is a plain int, see RefPtr).
#pragma once

#include <atomic>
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

    // Starts threads workers (0: one per core) over paths, which must outlive this object
    // and stay unchanged. With one thread no worker starts: take() reads on the calling thread.
    TagReaders(const CStringArray& paths, int threads, Reader reader);
    // Stops the workers (they finish the file each is reading) and waits for them.
    ~TagReaders();
    TagReaders(const TagReaders&) = delete;
    TagReaders& operator=(const TagReaders&) = delete;

    // The song of paths[index], waiting until it is read. Indexes must be taken in order
    // 0, 1, 2, ... each once.
    SongPtr take(int index);
    // Asks the workers to stop after their current file (for an abort); take() must not be
    // called afterwards.
    void stop();

    int threadCount() const { return static_cast<int>(workers.size()); }
    // The number of threads a value of 0 stands for.
    static int defaultThreads();

private:
    void work();

    // How far the workers may run ahead of the consumer, in files.
    static constexpr int kWindow = 2048;

    const CStringArray& paths;
    Reader reader;
    std::vector<SongPtr> songs;
    std::unique_ptr<std::atomic<unsigned char>[]> ready;
    std::atomic<int> nextClaim{0};
    std::atomic<int> taken{0};
    std::atomic<bool> stopping{false};
    std::vector<std::jthread> workers;
};
