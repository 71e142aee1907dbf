// Makes the memory of the first searches ready on a thread of its own while the person types
// in the search row: a SearchRoom, and the blocks of the first two results' stores (one
// result is shown while the next is filed). The room is handed over under a lock to the
// next search; one that starts while the room is being made waits for it (it would
// otherwise make the same room itself, and slower, its pages one by one). The result
// stores' blocks reach them through MMemory::reserve, which never waits: a search that
// comes before them maps afresh. Nothing here changes what a search finds or files.
//
// start, rowClosed and wait are for one thread (the one that opens the search row); takeReady
// for any thread. The thread only writes memory of its own until it hands it over.
#pragma once

#include <atomic>
#include <condition_variable>
#include <cstddef>
#include <memory>
#include <mutex>
#include <thread>

#include "library/SearchRoom.h"

class SearchPreparation {
public:
    SearchPreparation() = default;
    SearchPreparation(const SearchPreparation&) = delete;
    SearchPreparation& operator=(const SearchPreparation&) = delete;
    ~SearchPreparation() { wait(); }

    // Starts making ready a room for songs songs (unless withRoom is false) and two blocks
    // of storeBytes for result stores, their pages written once: the store a search files
    // fits in the store it searches. A preparation still running is waited for first.
    // Without a thread to be had, nothing is made ready and searches take fresh memory.
    void start(size_t songs, int storeBytes, bool withRoom);
    // Puts the room made ready in room's place (what room held goes) and true, first waiting
    // for one being made; false, with room unchanged, when there is none.
    bool takeReady(std::unique_ptr<SearchRoom>& room);
    // The search row closed: no search follows soon, and one block is kept for the next
    // (MMemory::keepSpares), also when the thread is still making the second.
    void rowClosed();
    // Until the thread is done (its room, when made, is then ready).
    void wait();

private:
    // On the thread: makes the room and hands it over.
    void makeRoom(size_t songs);

    std::mutex lock;
    std::condition_variable roomDone;
    bool roomComing = false;  // the thread is making a room
    std::atomic<bool> closed{false};
    std::unique_ptr<SearchRoom> ready;
    std::jthread worker;
};
