/*
 * Covers the way from a stored genre text to genre names. loadGenreTable fills the table,
 * genreName gives one name for a text, getGenreNames lists the names in order, and genreValues
 * splits a text that holds several genres. Only the first test loads the table by an explicit
 * call.
 */
#include "JVTag/GenreTable.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

TEST(GenreTableTest, CodeTextsBecomeNames) {
    loadGenreTable();
    loadGenreTable();  // a second time changes nothing
    EXPECT_EQ(genreCodeToName.GetCount(), 126);
    struct Case {
        const char* text;
        const char* name;
    };
    // A leading code wins over the text behind it, while an unknown one such as (200) comes back
    // unchanged.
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
    // Capitals have lower byte values than small letters, so "a Capella" comes last.
    EXPECT_EQ(names[0], "Acid");
    EXPECT_EQ(names[names.GetSize() - 1], "a Capella");
}

TEST(GenreTableTest, GenreTextsSplitIntoNamedGenres) {
    struct Case {
        const char* text;
        std::vector<std::string> genres;
    };
    // A doubled parenthesis stands for a literal one, so "((Live)" is the text "(Live)". Empty
    // text gives no genre at all, not one empty genre.
    for (const Case& c : {Case{"17", {"Rock"}}, Case{"(17)", {"Rock"}},
                          Case{"(17)(8)", {"Rock", "Jazz"}}, Case{"(17)Jazz", {"Rock", "Jazz"}},
                          Case{"(RX)(CR)", {"Remix", "Cover"}}, Case{"Jazz", {"Jazz"}},
                          Case{"((Live)", {"(Live)"}}, Case{"(17)((Live)", {"Rock", "(Live)"}},
                          Case{"(200)", {"(200)"}}, Case{"(17)(200)", {"Rock", "(200)"}},
                          Case{"(17", {"(17"}}, Case{"1234", {"1234"}}, Case{"", {}}}) {
        EXPECT_EQ(genreValues(c.text), c.genres) << c.text;
    }
}
