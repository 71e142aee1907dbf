/*
 * Readies a search's containers for a given number of songs, splitting the work into three
 * independent pieces.
 */
#include "library/SearchRoom.h"

#include <functional>
#include <initializer_list>
#include <iterator>

#include "library/ChunkThreads.h"
#include "platform/HugePages.h"

void SearchRoom::prepare(size_t songs) {
    // Each piece touches members no other piece touches, so they need no lock between them.
    const std::function<void()> rooms[] = {
        [&] { filing.prepare(songs); },
        [&] {
            // Sized: a search sizes them to its songs, the first one too.
            platform::readySized(found, songs);
            platform::readySized(titles, songs);
        },
        [&] {
            // Room is enough here: songsPrepared goes by capacity, not size.
            for (std::vector<int>* songsOf : {&kept, &order, &matches})
                platform::readyRoom(*songsOf, songs);
            walking.prepare(songs);
        },
    };
    ChunkThreads::runBeside(std::size(rooms), 1, [&rooms](size_t begin, size_t end) {
        for (size_t i = begin; i < end; ++i) rooms[i]();
    });
}
