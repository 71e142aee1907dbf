// The sort on several threads puts items in the very order std::stable_sort gives, equal
// items in their order before: the lists and playlists built from it depend on where ties
// land.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdint>
#include <string>
#include <utility>
#include <vector>

#include "library/SortOnThreads.h"

namespace {

// Items whose keys repeat a lot (ties across every run and merge), each with its place
// before the sort.
std::vector<std::pair<int, size_t>> tiedItems(size_t n, int keys) {
    std::vector<std::pair<int, size_t>> items(n);
    uint32_t x = 12345;
    for (size_t i = 0; i < n; ++i) {
        x = x * 1103515245u + 12345u;
        items[i] = {static_cast<int>((x >> 16) % static_cast<uint32_t>(keys)), i};
    }
    return items;
}

}  // namespace

// Sizes below, at and past the point where threads take over, with runs of unequal length
// and keys from all different to nearly all equal.
TEST(SortOnThreadsTest, SortsAsStableSortDoesTiesIncluded) {
    const auto byKey = [](const std::pair<int, size_t>& a, const std::pair<int, size_t>& b) {
        return a.first < b.first;
    };
    for (const size_t n : {size_t{0}, size_t{1}, size_t{4095}, size_t{8192}, size_t{8193},
                           size_t{40000}, size_t{100003}}) {
        for (const int keys : {1 << 30, 1000, 3}) {
            SCOPED_TRACE(testing::Message() << n << " items, " << keys << " keys");
            std::vector<std::pair<int, size_t>> expected = tiedItems(n, keys);
            std::vector<std::pair<int, size_t>> got = expected;
            std::stable_sort(expected.begin(), expected.end(), byKey);
            stableSortOnThreads(got, byKey);
            EXPECT_TRUE(got == expected);
        }
    }
}

// Items that own memory are moved, not lost, through the merges.
TEST(SortOnThreadsTest, MovesItemsThatOwnMemoryWhole) {
    std::vector<std::string> items;
    for (int i = 0; i < 50000; ++i)
        items.push_back(std::string(40, static_cast<char>('a' + (i * 7919) % 26)) +
                        std::to_string(i));
    std::vector<std::string> expected = items;
    const auto byFirst = [](const std::string& a, const std::string& b) { return a[0] < b[0]; };
    std::stable_sort(expected.begin(), expected.end(), byFirst);
    stableSortOnThreads(items, byFirst);
    EXPECT_TRUE(items == expected);
}
