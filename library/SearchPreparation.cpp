#include "library/SearchPreparation.h"

#include <exception>
#include <system_error>
#include <utility>

#include "library/MMemory.h"
#include "util/Logger.h"

void SearchPreparation::start(size_t songs, int storeBytes, bool withRoom) {
    wait();
    {
        const std::lock_guard<std::mutex> guard(lock);
        roomComing = withRoom;
    }
    closed = false;
    try {
        worker = std::jthread([this, songs, storeBytes, withRoom] {
            // The room first: a search waits for it. Then a block for each of the first two
            // results, written on several threads.
            if (withRoom)
                makeRoom(songs);
            MMemory::prepareSpares(storeBytes, storeBytes, 2);
            // Kept before closed is read: either the row's close sees the blocks or this
            // sees the close.
            if (closed)
                MMemory::keepSpares(1);
        });
    } catch (const std::system_error& e) {
        logger.log("SearchPreparation: no thread:", e.what());
        const std::lock_guard<std::mutex> guard(lock);
        roomComing = false;
    }
}

void SearchPreparation::makeRoom(size_t songs) {
    std::unique_ptr<SearchRoom> room;
    try {
        room = std::make_unique<SearchRoom>();
        room->prepare(songs);
    } catch (const std::exception& e) {
        // Out of memory: the search makes its room as it goes.
        logger.log("SearchPreparation: no room made:", e.what());
        room.reset();
    }
    {
        const std::lock_guard<std::mutex> guard(lock);
        ready = std::move(room);
        roomComing = false;
    }
    roomDone.notify_all();
}

bool SearchPreparation::takeReady(std::unique_ptr<SearchRoom>& room) {
    std::unique_ptr<SearchRoom> taken;
    {
        std::unique_lock<std::mutex> guard(lock);
        roomDone.wait(guard, [this] { return !roomComing; });
        taken = std::move(ready);
    }
    if (!taken)
        return false;
    // The room given up goes outside the lock.
    std::swap(room, taken);
    return true;
}

void SearchPreparation::rowClosed() {
    closed = true;
    MMemory::keepSpares(1);
}

void SearchPreparation::wait() {
    if (worker.joinable())
        worker.join();
}
