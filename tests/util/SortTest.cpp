#include <gtest/gtest.h>

#include <algorithm>
#include <random>
#include <string>
#include <vector>

#include "util/SortableStringArray.h"
#include "util/String.h"

namespace {

int byteOrder(const CString* a, const CString* b) {
    return jv_strcmp(*a, *b);
}

}  // namespace

TEST(SortTest, QuickSortRangesAndDegenerateCalls) {
    SortableStringArray array;
    for (const char* s : {"d", "c", "b", "a"}) array.Add(CString(s));
    array.quickSort(0, -1);  // no comparison set: nothing happens
    EXPECT_EQ(array[0], "d");
    array.compare = byteOrder;
    array.quickSort(1, 2);
    EXPECT_EQ(array[0], "d");
    EXPECT_EQ(array[1], "b");
    EXPECT_EQ(array[2], "c");
    array.quickSort(2, 1);
    array.quickSort(3, 3);
    array.quickSort(0, -1);
    EXPECT_EQ(array[0], "a");
    EXPECT_EQ(array[3], "d");
    SortableStringArray empty;
    empty.compare = byteOrder;
    empty.quickSort(0, -1);
    EXPECT_TRUE(empty.IsEmpty());
}

TEST(SortTest, SortsLargeInputsOfEveryShape) {
    std::mt19937 rng(7);
    std::vector<std::vector<std::string>> inputs(4);
    for (int i = 0; i < 200000; ++i) {
        inputs[0].push_back(std::to_string(rng() % 1000));  // many duplicates
        inputs[1].push_back(std::to_string(i));             // ascending
        inputs[2].push_back(std::to_string(200000 - i));    // descending
        inputs[3].push_back("same");
    }
    for (const auto& input : inputs) {
        CStringArray array;
        for (const auto& s : input) array.Add(CString(s));
        String::sortArray(array);
        std::vector<std::string> expected = input;
        std::sort(expected.begin(), expected.end());
        ASSERT_EQ(array.GetSize(), static_cast<int>(expected.size()));
        for (int i = 0; i < array.GetSize(); ++i) ASSERT_EQ(array[i].str(), expected[i]) << i;
    }
}
