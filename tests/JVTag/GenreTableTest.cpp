#include "JVTag/GenreTable.h"

#include <gtest/gtest.h>

TEST(GenreTableTest, CodeTextsBecomeNames) {
    loadGenreTable();
    loadGenreTable();  // a second time changes nothing
    EXPECT_EQ(genreCodeToName.GetCount(), 126);
    struct Case {
        const char* text;
        const char* name;
    };
    for (const Case& c : {Case{"(17)", "Rock"}, Case{"17", "Rock"}, Case{"(17)Rock", "Rock"},
                          Case{"(17) live", "Rock"}, Case{"Jazz", "Jazz"}, Case{"(200)", "(200)"},
                          Case{"Rock (Live)", "(Live)"}, Case{"Rock)", "Rock)"}, Case{"()", "()"},
                          Case{"", ""}, Case{"(123)", "a Capella"}}) {
        EXPECT_EQ(genreName(c.text), c.name) << c.text;
    }
}

TEST(GenreTableTest, NamesComeInByteOrder) {
    CStringArray names;
    getGenreNames(names);
    ASSERT_EQ(names.GetSize(), 126);
    EXPECT_EQ(names[0], "Acid");
    EXPECT_EQ(names[names.GetSize() - 1], "a Capella");
}
