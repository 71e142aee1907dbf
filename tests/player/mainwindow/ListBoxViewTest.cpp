#include "player/lists/ListBoxView.h"

#include <gtest/gtest.h>

#include <string>
#include <utility>
#include <vector>

// A sorted view lists its rows in order of their names ignoring case (letters outside ASCII
// included), rows of names equal but for case in the order given, each row with its own item
// data; an unsorted view keeps the order given.
TEST(ListBoxViewTest, SortedRowsFollowTheirNamesIgnoringCaseAndKeepTheirData) {
    const ListRows given = {{"beta", 1},    {"Ärger", 2}, {"Alpha", 3}, {"zeta", 4},
                            {"alpha", 5},   {"Beta", 6},  {"ärger", 7}, {" all", 8},
                            {"Zebra 2", 9}, {"zebra 10", 10}};
    const std::vector<std::pair<std::string, intptr_t>> byName = {
        {" all", 8}, {"Alpha", 3},   {"alpha", 5}, {"beta", 1}, {"Beta", 6},
        {"zebra 10", 10}, {"Zebra 2", 9}, {"zeta", 4}, {"Ärger", 2}, {"ärger", 7}};
    for (const bool sorted : {true, false}) {
        CSkinListBox box(0, "artists", FALSE, nullptr);
        ListBoxView view(box, [sorted] { return sorted; });
        view.fill(given);
        ASSERT_EQ(view.count(), static_cast<int>(given.size()));
        for (int row = 0; row < view.count(); ++row) {
            const size_t i = static_cast<size_t>(row);
            const std::string expected = sorted ? byName[i].first : given[i].text.c_str();
            EXPECT_EQ(std::string(view.text(row).c_str()), expected) << sorted << " " << row;
            EXPECT_EQ(view.data(row), sorted ? byName[i].second : given[i].data)
                << sorted << " " << row;
        }
    }
}
