#include "player/lists/ListBoxView.h"

#include <gtest/gtest.h>

#include <QString>
#include <algorithm>
#include <string>
#include <utility>
#include <vector>

// A sorted view lists its rows in order of their names ignoring case (letters outside ASCII
// included), rows of names equal but for case in the order given, each row with its own item
// data; an unsorted view keeps the order given.
TEST(ListBoxViewTest, SortedRowsFollowTheirNamesIgnoringCaseAndKeepTheirData) {
    const ListRows given = {{"beta", 1},    {"Ärger", 2},    {"Alpha", 3}, {"zeta", 4},
                            {"alpha", 5},   {"Beta", 6},     {"ärger", 7}, {" all", 8},
                            {"Zebra 2", 9}, {"zebra 10", 10}};
    const std::vector<std::pair<std::string, intptr_t>> byName = {
        {" all", 8},      {"Alpha", 3},   {"alpha", 5}, {"beta", 1},  {"Beta", 6},
        {"zebra 10", 10}, {"Zebra 2", 9}, {"zeta", 4},  {"Ärger", 2}, {"ärger", 7}};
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

// Names of ASCII alone are compared without a Qt string made for them. The order stays the
// one Qt's comparison ignoring case gives, in a list long enough to be sorted on several
// threads: punctuation that lies between the cases' letters, names that start others, empty
// names, names equal but for case (kept in the order given), and names outside ASCII beside
// them, also ones whose letters fold to ASCII (the Kelvin sign, the long s), Japanese and
// half-width katakana.
TEST(ListBoxViewTest, ALongListOfMixedNamesFollowsQtsOrderIgnoringCase) {
    const std::vector<std::string> stems = {"",
                                            "a",
                                            "A",
                                            "ab",
                                            "AB c",
                                            "_x",
                                            "[x",
                                            "`x",
                                            "~",
                                            "Zz",
                                            "zZ",
                                            "9 lives",
                                            "\xc3\xa9",
                                            "\xc3\x89",
                                            "e\xcc\x81",
                                            "\xc3\x89"
                                            "clair",
                                            "eclair",
                                            "ECL",
                                            "\xe2\x84\xaa"
                                            "ing",
                                            "king",
                                            "\xc5\xbf"
                                            "ong",
                                            "SONG",
                                            "\xf0\x9f\x8e\xb5 tune",
                                            "\xef\xbf\xbd",
                                            "na\xc3\xafve",
                                            "NAIVE",
                                            "\xe6\x97\xa5\xe6\x9c\xac",
                                            "\xef\xbd\xb6\xef\xbe\x80"};
    ListRows given;
    for (int i = 0; i < 30000; ++i) {
        const std::string& stem = stems[static_cast<size_t>(i) % stems.size()];
        // Every seventh name repeats one of a few, so that equal names meet.
        const std::string name = i % 7 == 0 ? stem : stem + " " + std::to_string(i % 1000);
        given.push_back({CString(name.c_str()), i});
    }
    std::vector<size_t> expected(given.size());
    for (size_t i = 0; i < expected.size(); ++i) expected[i] = i;
    std::vector<QString> keys;
    for (const ListRow& row : given) keys.push_back(QString::fromUtf8(row.text.c_str()));
    std::stable_sort(expected.begin(), expected.end(), [&keys](size_t a, size_t b) {
        return keys[a].compare(keys[b], Qt::CaseInsensitive) < 0;
    });
    CSkinListBox box(0, "artists", FALSE, nullptr);
    ListBoxView view(box, [] { return true; });
    view.fill(given);
    ASSERT_EQ(view.count(), static_cast<int>(given.size()));
    int wrong = 0;
    for (int row = 0; row < view.count() && wrong < 5; ++row) {
        const ListRow& want = given[expected[static_cast<size_t>(row)]];
        if (view.data(row) != want.data) {
            ++wrong;
            ADD_FAILURE() << "row " << row << ": '" << view.text(row).c_str() << "', expected '"
                          << want.text.c_str() << "'";
        }
    }
}
