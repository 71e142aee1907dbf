// The narrowed library of a search is the very tree that filing a song made of each matching
// title record yields: same records, same order, same bytes.
#include <gtest/gtest.h>

#include <cstring>
#include <initializer_list>
#include <string>
#include <vector>

#include "library/MusicLib.h"
#include "tests/library/LibraryFixture.h"
#include "tests/support/NonAllRecords.h"
#include "util/String.h"

namespace {

class SearchTreeTest : public LibraryFixture {
protected:
    SearchTreeTest() { setRegString("DbLocation", dataDir()); }

    // Albums of ten songs spread over genres and artists, names shared across artists and
    // genres, with songs lacking a genre or title, a label longer than a tag line can carry,
    // mixed case and UTF-8, and varying extra pairs (so the pairs fall in varied orders).
    static void fill(mdb::MusicLib& lib, int n) {
        const char* const words[] = {"Night", "blue", "NIGHTS", "Café", "rain", "Dream"};
        for (int i = 0; i < n; ++i) {
            const int album = i / 10;
            const int artist = album / 3;
            CString genre, artistName, albumName, title, file, track, year;
            genre.Format("Genre %d", artist % 4);
            artistName.Format("%s Band %d", words[artist % 6], artist % 7);
            albumName.Format("%s %d", words[(album * 5) % 6], album % 9);
            title.Format("%s %s %d", words[(i * 7) % 6], words[(i * 5) % 6], i);
            file.Format("/music/%d/%05d.ogg", artist, i);
            track.Format("%d", i % 10 + 1);
            year.Format("%d", 1970 + album % 40);
            SongPtr s =
                song(i % 17 == 0 ? "" : genre.c_str(), artistName, albumName,
                     i % 23 == 0 ? "" : title.c_str(), file, track, i % 3 == 0 ? "" : year.c_str());
            if (i % 4 == 0)
                s->set("TLEN", "187000");
            if (i % 5 == 0)
                s->set("COMM", "night owl");
            lib.library().addSong(s);
        }
        lib.library().addSong(song("Genre 1", "Night Band 0", CString('n', 10010) + "ight", "Long",
                                   "/music/long.ogg"));
    }

    // The narrowing as filing a song of every match does it, words in turn, for comparison:
    // each song filed by looking its lists up one by one.
    static std::string narrowedTheOldWay(MDatabase& whole, const char* text, int& songs) {
        MDatabase view;
        view.takeView(whole);
        const int words = String::fieldCount(text, " ");
        for (int i = 1; i <= words; ++i) {
            const CString word = String::field(text, " ", i);
            MDatabase result;
            result.clear(TRUE);
            int found = 0;
            for (const auto& genre : nonAllRecords(view.genres()))
                for (const auto& artist : nonAllRecords(MList(genre)))
                    for (const auto& album : nonAllRecords(MList(artist)))
                        for (MListIter it{MList(album)}; it.more();) {
                            const SongPtr match = it.next().toSong();
                            if (match->contains(word)) {
                                result.addSong(match);
                                ++found;
                            }
                        }
            // Filed by a walk of each list, as a library outside a build is.
            result.dirty = 0;
            if (found == 0)
                break;
            view.takeView(result);
        }
        songs = view.songCount;
        return std::string(view.store->bytes());
    }

    void expectSameNarrowing(mdb::MusicLib& lib,
                             std::initializer_list<const char*> texts = {
                                 "night", "NIGHT blue", "café", "CAFE", "owl", "ight", "1987",
                                 "zzz", "unknown", "dream rain 5", "night zzz"}) {
        for (const char* text : texts) {
            SCOPED_TRACE(text);
            int songs = 0;
            const std::string expected = narrowedTheOldWay(lib.library(), text, songs);
            lib.SearchSetup();
            lib.Search(text);
            EXPECT_EQ(lib.library().songCount, songs);
            EXPECT_TRUE(std::string(lib.library().store->bytes()) == expected);
            expectFreshStatistics(lib);
            lib.SearchCancel();
        }
    }

    // The statistics of the library as a walk through it counts them now.
    static void expectFreshStatistics(mdb::MusicLib& lib) {
        mdb::MusicLib counter;
        counter.library().takeView(lib.library());
        // An address handed out for writing: nothing counted before holds any more.
        counter.library().store->ptr(0);
        EXPECT_EQ(lib.getStatistics(), counter.countStatistics());
        EXPECT_EQ(lib.songTotal(), counter.songTotal());
    }

    // The own title record (the one under its genre, artist and album) of the song of file.
    static MRecord titleOf(MDatabase& db, const char* file) {
        for (const auto& genre : nonAllRecords(db.genres()))
            for (const auto& artist : nonAllRecords(MList(genre)))
                for (const auto& album : nonAllRecords(MList(artist)))
                    for (MListIter it{MList(album)}; it.more();) {
                        const MRecord title = it.next();
                        if (title.childValue("FILE") == file)
                            return title;
                    }
        return MRecord(&db.store, -1);
    }

    // Overwrites the stored value of key of the song of file with a text no longer than the
    // old one, where the store holds it: the song then reads otherwise than where the tree
    // files it, as a store changed behind the library's back would.
    static void rewriteStored(MDatabase& db, const char* file, const char* key, const char* value) {
        const MRecord title = titleOf(db, file);
        ASSERT_GT(title.offset, 0) << file;
        for (int at = title.ptr(); at > 0; at = MRecord(&db.store, at).next()) {
            const MRecord pair(&db.store, at);
            if (pair.labelView() != key)
                continue;
            ASSERT_LE(std::strlen(value), pair.valueView().size());
            std::memcpy(db.store->ptr(at + MRecord::kHeaderSize + 5), value,
                        std::strlen(value) + 1);
            return;
        }
        FAIL() << file << " has no " << key;
    }
};

}  // namespace

TEST_F(SearchTreeTest, NarrowingYieldsTheSameTreeAsFilingEachMatchingSong) {
    mdb::MusicLib lib;
    lib.init(0);
    fill(lib, 600);
    // A title record whose chain repeats a key: a song made of it keeps the key's first place
    // and its last value.
    const MRecord title =
        lib.library().titleRecord("Genre 0", "Night Band 0", "Night 0", "blue Dream 1");
    ASSERT_GT(title.offset, 0);
    ASSERT_EQ(title.childValue("TYER"), "1970");
    MList(title).prependKV("TYER", "1999");
    expectSameNarrowing(lib);
    EXPECT_EQ(prompter_.count(), 0u);
}

TEST_F(SearchTreeTest, ALoadedLibraryWithRemovedSongsNarrowsTheSameWay) {
    {
        mdb::MusicLib lib;
        lib.init(0);
        lib.library().beginBatch();
        fill(lib, 400);
        lib.library().endBatch();
        for (const char* file : {"/music/0/00003.ogg", "/music/2/00070.ogg", "/music/long.ogg"})
            lib.removeSongFromDb(file);
        lib.writeDb();
    }
    mdb::MusicLib lib;
    lib.init(0);
    ASSERT_EQ(lib.library().songCount, 398);
    expectSameNarrowing(lib);
    EXPECT_EQ(prompter_.count(), 0u);
}

// Several words walk the trees that the words before them would make; where a song's own
// values no longer agree with the place the tree files it under (" all" among them), those
// trees differ from the walk of the whole library in order and in the songs they hold.
TEST_F(SearchTreeTest, SeveralWordsNarrowAsTheTreesBetweenThemWould) {
    mdb::MusicLib lib;
    lib.init(0);
    fill(lib, 300);
    const struct {
        const char* file;
        const char* key;
        const char* value;
    } rewrites[] = {
        {"/music/1/00031.ogg", "TCON", " all"},    {"/music/1/00032.ogg", "TPE1", " all"},
        {"/music/1/00034.ogg", "TALB", " all"},    {"/music/1/00035.ogg", "TALB", "rain 1"},
        {"/music/1/00036.ogg", "TIT2", ""},        {"/music/1/00037.ogg", "TCON", "Genre 3"},
        {"/music/2/00062.ogg", "TPE1", "Band 7"},  {"/music/2/00063.ogg", "TCON", ""},
        {"/music/4/00125.ogg", "TALB", "Night 0"}, {"/music/4/00126.ogg", "TPE1", "blue Band 1"},
    };
    for (const auto& r : rewrites) rewriteStored(lib.library(), r.file, r.key, r.value);
    // More words than a song carries marks for (64 after the first): the last ones are
    // tested on the store.
    std::string many;
    for (int i = 0; i < 65; ++i) many += "e ";
    const std::string manyThenNarrower = many + "a n";
    const std::string manyThenNone = many + "a zzz";
    expectSameNarrowing(lib, {"a e", "e a", "band  genre", "n i g", "all e", "all", "rain e",
                              "night a 1", "genre 3 e", "unknown e", "e unknown", "b a n d 1",
                              "e e e e", manyThenNarrower.c_str(), manyThenNone.c_str()});
    EXPECT_EQ(prompter_.count(), 0u);
}

// A library large enough that the songs found are gathered, read, compared and filed on
// several threads, in runs that split albums: the words narrow it as filing each match would.
TEST_F(SearchTreeTest, ALargeLibraryNarrowsOnSeveralThreadsAsBefore) {
    mdb::MusicLib lib;
    lib.init(0);
    fill(lib, 20000);
    expectSameNarrowing(lib, {"a e", "night o 1"});
    EXPECT_EQ(prompter_.count(), 0u);
}

// A second search narrows what the first left, as one search of both words would; after
// SearchClear the next search starts from the whole library again.
TEST_F(SearchTreeTest, ASecondSearchNarrowsTheFirstAndClearStartsOver) {
    mdb::MusicLib lib;
    lib.init(0);
    fill(lib, 300);
    int songs = 0;
    const std::string both = narrowedTheOldWay(lib.library(), "night blue", songs);
    int blueSongs = 0;
    const std::string blue = narrowedTheOldWay(lib.library(), "blue", blueSongs);
    lib.SearchSetup();
    ASSERT_GT(lib.Search("night"), 0);
    EXPECT_GT(lib.Search("blue"), 0);
    EXPECT_EQ(lib.library().songCount, songs);
    EXPECT_TRUE(std::string(lib.library().store->bytes()) == both);
    expectFreshStatistics(lib);
    lib.SearchClear();
    expectFreshStatistics(lib);
    EXPECT_GT(lib.Search("blue"), 0);
    EXPECT_EQ(lib.library().songCount, blueSongs);
    EXPECT_TRUE(std::string(lib.library().store->bytes()) == blue);
    lib.SearchCancel();
    expectFreshStatistics(lib);
}

// The songs' texts a search reads are laid out once for the store as it is: every change to
// the library after that (a song added, a value written over in place, a song removed) is
// seen by the next search.
TEST_F(SearchTreeTest, ASearchSeesTheLibraryAsChangedSinceTheSearchBefore) {
    mdb::MusicLib lib;
    lib.init(0);
    fill(lib, 200);
    lib.SearchSetup();
    EXPECT_EQ(lib.Search("zebra"), 0);
    lib.SearchClear();
    lib.addSongToDb(nullptr, song("Genre 1", "Zebra Band", "Stripes", "Crossing", "/music/z.ogg"),
                    "/music/z.ogg");
    EXPECT_EQ(lib.Search("zebra"), 1);
    lib.SearchClear();
    rewriteStored(lib.library(), "/music/0/00001.ogg", "TIT2", "ZÉBRA");
    EXPECT_EQ(lib.Search("zebra"), 2);
    lib.SearchClear();
    lib.removeSongFromDb("/music/z.ogg");
    EXPECT_EQ(lib.Search("zebra"), 1);
    lib.SearchCancel();
    expectSameNarrowing(lib, {"zebra", "zebra night", "night"});
    EXPECT_EQ(prompter_.count(), 0u);
}

// The memory of the first searches is made ready for the library as it is when the search row
// opens: opened again on a library that has grown past what was made ready, the searches
// (each right after the row opens, while the blocks of their stores are still being written)
// narrow as before, also one that finds more songs than the room was first made for.
TEST_F(SearchTreeTest, TheRowOpenedAgainOnALargerLibrarySearchesAsBefore) {
    mdb::MusicLib lib;
    lib.init(0);
    fill(lib, 300);
    expectSameNarrowing(lib, {"night", "blue"});
    for (int i = 0; i < 1500; ++i) {
        CString title, file;
        title.Format("Night Song %d", i);
        file.Format("/music/late/%05d.ogg", i);
        lib.library().addSong(song(i % 3 ? "Genre 9" : "Genre 1", "Late Night Band",
                                   i % 2 ? "Blue Hours" : "Rain", title, file));
    }
    expectSameNarrowing(lib, {"night", "blue", "night rain", "zzz"});
    EXPECT_EQ(prompter_.count(), 0u);
}

// The search's texts of a large library are read a run of albums at a time on several threads:
// with many more albums than runs (a run then holds several, and runs hold unlike numbers of
// songs), the songs found and their order are still those of the tree's walk.
TEST_F(SearchTreeTest, ALibraryOfManyMoreAlbumsThanRunsNarrowsTheSameWay) {
    mdb::MusicLib lib;
    lib.init(0);
    fill(lib, 4000);
    for (int i = 0; i < 700; ++i) {
        CString title, file;
        title.Format("Rain Song %d", i);
        file.Format("/music/big/%05d.ogg", i);
        lib.library().addSong(song("Genre 2", "Big Band", "One Long Night", title, file));
    }
    expectSameNarrowing(lib, {"night", "NIGHT blue", "rain song 69", "ight", "zzz", "1987"});
    EXPECT_EQ(prompter_.count(), 0u);
}
