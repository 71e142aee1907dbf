// The word test of the search, read where the store holds a title's pairs, answers as the
// song that title record makes (CSong::contains) answers, for every word and record here.
#include <gtest/gtest.h>

#include <string>
#include <utility>
#include <vector>

#include "library/MList.h"
#include "library/MMemory.h"
#include "library/MRecord.h"
#include "library/SearchWord.h"

namespace {

using Store = RefPtr<MMemory>;
using Pairs = std::vector<std::pair<const char*, std::string>>;

// A title record whose child list holds pairs, the first given first in the chain.
int titleWith(Store& store, const Pairs& pairs) {
    MList root(store);
    const int title = root.prepend("t");
    MList chain{MRecord(&store, title)};
    for (auto it = pairs.rbegin(); it != pairs.rend(); ++it) chain.prependKV(it->first, it->second);
    return title;
}

TEST(SearchWordTest, AnswersAsTheSongOfTheRecordDoes) {
    Store store(new MMemory);
    const std::vector<Pairs> songs = {
        {{"TIT2", "Beat It"}, {"TPE1", "Michael"}, {"TALB", "Thriller"}, {"TCON", "Pop"}},
        {{"TIT2", "Other"}, {"TPE1", "THE BEATLES"}, {"TALB", "x"}, {"TCON", "Rock"}},
        // Year, file and comment do not count.
        {{"TIT2", "a"}, {"TYER", "beat"}, {"FILE", "/beat.mp3"}, {"COMM", "beat"}},
        // A repeated key counts with its last non-empty value only.
        {{"TIT2", "beat"}, {"TIT2", "plain"}, {"TIT2", ""}, {"TPE1", "z"}},
        // Case and accents are folded for every letter ('É' reads 'e'), not for '@' and '`'
        // or '[' and '{', which differ by the same bit as an ASCII letter's two cases.
        {{"TIT2", "CAFÉ @home [live]"}, {"TCON", "Ünder"}},
        // Accents of Latin and Greek letters, written whole or as a mark after the letter;
        // capitals of other scripts.
        {{"TIT2", "ÉTÉ ÉTERNEL"}, {"TPE1", "Zoe\xcc\x88"}, {"TALB", "Straße"}},
        {{"TIT2", "ΣΊΣΥΦΟΣ"}, {"TPE1", "ДЖАЗ"}, {"TALB", "が"}},
        // A song without any of the four keys holds no word, not even the empty one.
        {{"FILE", "/bare.ogg"}, {"TRCK", "3"}},
        // A key present only with an empty value is missing.
        {{"TALB", ""}, {"TPE1", "Zed"}},
        // The word may sit at the very end of a value, or be longer than it.
        {{"TIT2", "Nightbeat"}, {"TALB", "be"}},
    };
    std::vector<int> titles;
    for (const Pairs& pairs : songs) titles.push_back(titleWith(store, pairs));

    const char* const words[] = {
        "beat",    "BEAT",  "Beat It", "t i",         "plain",     "michael", "pop",     "café",
        "CAFÉ",    "cafÉ",  "`home",   "@HOME",       "{live}",    "[LIVE]",  "ünder",   "Ünder",
        "",        "zed",   "eat",     "beatx",       "nightbeat", "3",       "bare",    "e",
        "cafe",    "under", "été",     "ete eternel", "zoë",       "ZOE",     "strasse", "sisyphos",
        "σίσυφος", "джаз",  "か",      "が",          "\xff"};
    for (const char* w : words) {
        const SearchWord word(w);
        for (size_t i = 0; i < titles.size(); ++i) {
            SCOPED_TRACE(std::string("word \"") + w + "\", song " + std::to_string(i));
            const MRecord title(&store, titles[i]);
            EXPECT_EQ(word.foundIn(*store, titles[i]), title.toSong()->contains(w) != 0);
        }
    }
}

// What people type finds the names as they are written: case and accents ignored both ways,
// for every script that has them; marks that change a word elsewhere (a dakuten) still count.
TEST(SearchWordTest, FindsAWordWhateverItsCaseAndAccents) {
    struct Case {
        const char* word;
        const char* value;
        bool found;
    };
    const Case cases[] = {
        {"électro", "Électro", true},
        {"electro", "ÉLECTRO", true},
        {"été", "ÉTÉ ÉTERNEL", true},
        {"ÉTÉ", "un été", true},
        {"zoe", "Zoë", true},
        {"zoë", "Zoe", true},
        {"zoe", "Zoe\xcc\x88 Keating", true},  // the diaeresis as a mark after the e
        {"strasse", "Straße", true},
        {"ørsted", "Orsted", true},
        {"σισυφος", "ΣΊΣΥΦΟΣ", true},
        {"мир", "МИР", true},
        {"ёлка", "ЁЛКА", true},
        {"мои", "МОЙ", false},
        {"istanbul", "İSTANBUL", true},
        {"ka", "が", false},
        {"か", "が", false},
        {"が", "ガ", false},
        {"café", "caff", false},
        {"e", "\xff\xfe", false},  // bytes that are no UTF-8 are themselves
        {"\xff", "a\xff", true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(std::string(c.word) + " in " + c.value);
        EXPECT_EQ(SearchWord(c.word).foundInValue(c.value), c.found);
    }
}

// One object remembers the answer for the last text of each key: a song after another with
// the same album text, or a text of the same length and other bytes, is still answered by
// its own text.
TEST(SearchWordTest, RememberedAnswersFollowTheText) {
    Store store(new MMemory);
    const int a = titleWith(store, {{"TIT2", "one"}, {"TALB", "Night"}});
    const int b = titleWith(store, {{"TIT2", "two"}, {"TALB", "Night"}});
    const int c = titleWith(store, {{"TIT2", "six"}, {"TALB", "Light"}});
    const int d = titleWith(store, {{"TIT2", "ten"}, {"TALB", "night"}});
    const SearchWord word("nig");
    EXPECT_TRUE(word.foundIn(*store, a));
    EXPECT_TRUE(word.foundIn(*store, b));
    EXPECT_FALSE(word.foundIn(*store, c));
    EXPECT_TRUE(word.foundIn(*store, d));
    EXPECT_FALSE(word.foundIn(*store, c));

    std::string_view texts[4];
    ASSERT_TRUE(word.foundIn(*store, d, texts));
    EXPECT_EQ(texts[SearchWord::kTitle], "ten");
    EXPECT_EQ(texts[SearchWord::kAlbum], "night");
    EXPECT_TRUE(texts[SearchWord::kArtist].empty());
    EXPECT_TRUE(texts[SearchWord::kGenre].empty());
}

}  // namespace
