// Songs handed in their order from the thread that finds them to the thread that files them,
// in batches, so that filing starts before the finding ends. One finder, one filer.
#pragma once

#include <condition_variable>
#include <deque>
#include <mutex>
#include <vector>

#include "library/FilingOrder.h"

class SongHandOff {
public:
    // The finder's side: each song found, then finish() once (also when none was found).
    void put(const FilingOrder::Song& song);
    void finish();
    // The filer's side: the next batch, waiting for it; false once the finder has finished and
    // every song was taken.
    bool take(std::vector<FilingOrder::Song>& batch);

private:
    static constexpr size_t kBatch = 512;
    void handOn();

    std::vector<FilingOrder::Song> filling;  // the finder's own
    std::mutex lock;
    std::condition_variable ready;
    std::deque<std::vector<FilingOrder::Song>> batches;
    bool done = false;
};
