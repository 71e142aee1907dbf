// A stable sort of a large vector on several threads: runs sorted side by side, then merged
// in pairs, also side by side. The order is the one std::stable_sort gives, ties included
// (a merge takes the earlier run's item of two equal ones first), so a caller may swap one
// for the other freely. less must be safe to call on several threads at once (it only reads).
#pragma once

#include <algorithm>
#include <bit>
#include <cstddef>
#include <utility>
#include <vector>

#include "library/ChunkThreads.h"
#include "platform/UsableCores.h"

template <typename T, typename Less>
void stableSortOnThreads(std::vector<T>& items, Less less) {
    // Below this many items a run, the threads cost more than they save.
    constexpr size_t kPerRun = 4096;
    const size_t n = items.size();
    const size_t cores = static_cast<size_t>(platform::usableCores());
    const size_t runs = std::min(std::bit_floor(std::max<size_t>(cores, 1)), n / kPerRun);
    if (runs < 2) {
        std::stable_sort(items.begin(), items.end(), less);
        return;
    }
    std::vector<size_t> bounds(runs + 1);
    for (size_t r = 0; r <= runs; ++r) bounds[r] = n * r / runs;
    ChunkThreads::run(runs, 1, [&](size_t begin, size_t end) {
        for (size_t r = begin; r < end; ++r)
            std::stable_sort(items.begin() + static_cast<std::ptrdiff_t>(bounds[r]),
                             items.begin() + static_cast<std::ptrdiff_t>(bounds[r + 1]), less);
    });
    std::vector<T> spare(n);
    std::vector<T>* from = &items;
    std::vector<T>* to = &spare;
    for (size_t width = 1; width < runs; width *= 2) {
        const size_t pairs = (runs + 2 * width - 1) / (2 * width);
        ChunkThreads::run(pairs, 1, [&](size_t begin, size_t end) {
            for (size_t p = begin; p < end; ++p) {
                const size_t lo = bounds[2 * p * width];
                const size_t mid = bounds[std::min((2 * p + 1) * width, runs)];
                const size_t hi = bounds[std::min((2 * p + 2) * width, runs)];
                auto at = [](std::vector<T>* v, size_t i) {
                    return v->begin() + static_cast<std::ptrdiff_t>(i);
                };
                std::merge(std::make_move_iterator(at(from, lo)),
                           std::make_move_iterator(at(from, mid)),
                           std::make_move_iterator(at(from, mid)),
                           std::make_move_iterator(at(from, hi)), at(to, lo), less);
            }
        });
        std::swap(from, to);
    }
    if (from != &items)
        items.swap(*from);
}
