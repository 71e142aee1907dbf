#include "library/SongHandOff.h"

#include <utility>

void SongHandOff::put(const FilingOrder::Song& song) {
    if (filling.empty())
        filling.reserve(kBatch);
    filling.push_back(song);
    if (filling.size() >= kBatch)
        handOn();
}

void SongHandOff::finish() {
    if (!filling.empty())
        handOn();
    {
        const std::lock_guard<std::mutex> guard(lock);
        done = true;
    }
    ready.notify_one();
}

void SongHandOff::handOn() {
    {
        const std::lock_guard<std::mutex> guard(lock);
        batches.push_back(std::move(filling));
    }
    filling = std::vector<FilingOrder::Song>();
    ready.notify_one();
}

bool SongHandOff::take(std::vector<FilingOrder::Song>& batch) {
    std::unique_lock<std::mutex> guard(lock);
    ready.wait(guard, [this] { return !batches.empty() || done; });
    if (batches.empty())
        return false;
    batch = std::move(batches.front());
    batches.pop_front();
    return true;
}
