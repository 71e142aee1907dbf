// Filing many title records of one store into another at once (planned and written on
// several threads, or filed in turn with their pairs copied on several threads) makes the
// very tree that filing them one by one makes, byte for byte, also with the memory of an
// earlier filing taken up again.
#include <gtest/gtest.h>

#include <cstring>
#include <initializer_list>
#include <string>
#include <vector>

#include "library/MDatabase.h"
#include "tests/library/LibraryFixture.h"
#include "tests/support/NonAllRecords.h"

namespace {

class TitleFilingTest : public LibraryFixture {
protected:
    // Enough songs for several threads, ten to an album, with songs lacking a genre or
    // title, a label longer than a tag line carries, a repeated key and varied extra pairs
    // (so the pairs fall in varied orders).
    static void fill(MDatabase& db, int n) {
        db.clear(TRUE);
        for (int i = 0; i < n; ++i) {
            const int album = i / 10;
            CString genre, artist, albumName, title, file;
            genre.Format("Genre %d", album % 7);
            artist.Format("Band %d", album / 5);
            albumName.Format("Album %d", album % 400);
            title.Format("Song %d", i);
            file.Format("/music/%06d.ogg", i);
            SongPtr s = song(i % 17 == 0 ? "" : genre.c_str(), artist, albumName,
                             i % 23 == 0 ? "" : title.c_str(), file, "3", i % 3 ? "1999" : "");
            if (i % 4 == 0)
                s->set("TLEN", "187000");
            if (i % 5 == 0)
                s->set("COMM", "a comment");
            if (i == 777)
                s->set("TALB", CString('b', 10010));
            db.addSongToTree(s);
        }
    }

    // The own title records of the tree (under a genre, artist and album other than " all").
    static std::vector<int> titlesOf(MDatabase& db) {
        std::vector<int> titles;
        for (const MRecord& genre : nonAllRecords(db.genres()))
            for (const MRecord& artist : nonAllRecords(MList(genre)))
                for (const MRecord& album : nonAllRecords(MList(artist)))
                    for (MListIter it{MList(album)}; it.more();) titles.push_back(it.next().offset);
        return titles;
    }

    // Every title record of the tree, those under " all" too (six a song, or fewer where a
    // song's own label reads " all" and two of its paths meet).
    static std::vector<int> everyTitleOf(MDatabase& db) {
        std::vector<int> titles;
        for (MListIter genres(db.genres()); genres.more();)
            for (MListIter artists{MList(genres.next())}; artists.more();)
                for (MListIter albums{MList(artists.next())}; albums.more();)
                    for (MListIter it{MList(albums.next())}; it.more();)
                        titles.push_back(it.next().offset);
        return titles;
    }

    // The tree that filing the titles one by one makes, with its song count and statistics.
    struct Tree {
        std::string bytes;
        int songs = 0;
        int counts[4] = {-1, -1, -1, -1};
    };
    static Tree treeOf(MDatabase& db) {
        Tree tree{std::string(db.store->bytes()), db.songCount};
        db.filedCounts(tree.counts[0], tree.counts[1], tree.counts[2], tree.counts[3]);
        return tree;
    }
    static Tree oneByOne(MDatabase& source, const std::vector<int>& titles) {
        MDatabase db;
        db.clear(TRUE);
        for (int title : titles) db.addTitleToTree(MRecord(&source.store, title));
        return treeOf(db);
    }
    static Tree atOnce(MDatabase& source, const std::vector<int>& titles,
                       MDatabase::FilingRoom& room) {
        MDatabase db;
        db.clear(TRUE);
        EXPECT_EQ(db.addTitlesToTree(source.store, titles, room), static_cast<int>(titles.size()));
        const Tree tree = treeOf(db);
        db.giveRoom(room);
        return tree;
    }
    // A library of the songs given, each {genre, artist, album, title}, filed in that order.
    struct Spec {
        std::string genre, artist, album, title;
    };
    static void build(MDatabase& db, const std::vector<Spec>& specs) {
        db.clear(TRUE);
        int i = 0;
        for (const Spec& spec : specs) {
            CString file;
            file.Format("/music/%06d.ogg", i);
            SongPtr s = song(spec.genre.c_str(), spec.artist.c_str(), spec.album.c_str(),
                             spec.title.c_str(), file, i % 3 ? "2" : "", i % 2 ? "2001" : "");
            if (i % 4 == 1)
                s->set("COMM", "x");
            db.addSongToTree(s);
            ++i;
        }
    }

    static void expectSame(const Tree& expected, const Tree& got) {
        EXPECT_EQ(got.songs, expected.songs);
        EXPECT_TRUE(got.bytes == expected.bytes);
        for (int i = 0; i < 4; ++i) EXPECT_EQ(got.counts[i], expected.counts[i]) << i;
    }
};

}  // namespace

// In the walk's order (albums one after another) and in one that interleaves them, then
// again in the memory the filings before left: every label is found anew, none twice.
TEST_F(TitleFilingTest, ManySongsAtOnceMakeTheTreeOfOneByOne) {
    MDatabase source;
    fill(source, 30000);
    const std::vector<int> walked = titlesOf(source);
    ASSERT_EQ(walked.size(), 30000u);
    std::vector<int> mixed;
    for (size_t start = 0; start < 7; ++start)
        for (size_t i = start; i < walked.size(); i += 7) mixed.push_back(walked[i]);
    const std::vector<int> some(walked.begin() + 5000, walked.begin() + 25000);
    MDatabase::FilingRoom room;
    for (const std::vector<int>* titles :
         std::initializer_list<const std::vector<int>*>{&walked, &mixed, &some, &walked}) {
        SCOPED_TRACE(titles->size());
        expectSame(oneByOne(source, *titles), atOnce(source, *titles, room));
    }
    EXPECT_EQ(prompter_.count(), 0u);
}

// A song whose chain holds a key of another length than four is filed as one by one files
// it, with the same box for the key that cannot be written; the songs around it are not
// disturbed.
TEST_F(TitleFilingTest, ASongWithAnOddKeyIsFiledAsOneByOneFilesIt) {
    MDatabase source;
    fill(source, 20000);
    const std::vector<int> titles = titlesOf(source);
    // The key "TRCK" of one song cut to "TRC", where the store holds it.
    const MRecord odd(&source.store, titles[12345]);
    int cut = 0;
    for (int at = odd.ptr(); at > 0; at = MRecord(&source.store, at).next()) {
        if (MRecord(&source.store, at).labelView() == "TRCK")
            cut = at + MRecord::kHeaderSize + 3;
    }
    ASSERT_GT(cut, 0);
    *source.store->ptr(cut) = '\0';
    const Tree expected = oneByOne(source, titles);
    const size_t boxes = prompter_.count();
    ASSERT_GT(boxes, 0u);
    MDatabase::FilingRoom room;
    expectSame(expected, atOnce(source, titles, room));
    EXPECT_EQ(prompter_.count(), 2 * boxes);
}

// Libraries whose labels meet in odd ways, each filed at once into a fresh tree and one by
// one, every title record of the tree in its order and backwards (albums met again after
// others), all through one room: shared labels and " all" read as a label must land where a
// lookup per path puts them, with the statistics' counts, and a label cut at the length
// limit must be the one the tree carries.
TEST_F(TitleFilingTest, OddLibrariesFileAtOnceAsOneByOne) {
    const std::string limit(9999, 'l');
    // "é" across the limit: the cut leaves it out whole.
    const std::string straddling = std::string(9998, 'm') + "\xC3\xA9" + "tail";
    struct Case {
        const char* name;
        std::vector<Spec> songs;
    };
    const std::vector<Case> cases = {
        {"one song", {{"Rock", "Band", "First", "Song"}}},
        {"an artist in several genres, an album under several artists",
         {{"Rock", "Band", "Hits", "a"},
          {"Jazz", "Band", "Hits", "b"},
          {"Rock", "Other", "Hits", "c"},
          {"Pop", "Other", "Hits", "d"},
          {"Rock", "Band", "Live", "e"},
          {"Jazz", "Band", "Hits", "f"}}},
        {"missing labels, a title that is its album's name",
         {{"", "", "", ""},
          {"", "Band", "", "Same"},
          {"Rock", "", "Same", "Same"},
          {"Rock", "Band", "", ""}}},
        {"labels that read \" all\"",
         {{" all", "Band", "Hits", "a"},
          {"Rock", " all", "Hits", "b"},
          {"Rock", "Band", " all", "c"},
          {" all", " all", " all", "d"},
          {"Rock", "Band", "Hits", " all"}}},
        {"labels at and past their length limit",
         {{"Rock", limit, limit, limit},
          {"Rock", limit + "x", straddling, "t"},
          {straddling, limit, "Hits", straddling + "more"}}},
    };
    MDatabase::FilingRoom room;
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        MDatabase source;
        build(source, c.songs);
        std::vector<int> titles = everyTitleOf(source);
        ASSERT_FALSE(titles.empty());
        expectSame(oneByOne(source, titles), atOnce(source, titles, room));
        titles.assign(titles.rbegin(), titles.rend());
        expectSame(oneByOne(source, titles), atOnce(source, titles, room));
    }
    // No song: the tree stays as it was made.
    MDatabase source;
    fill(source, 10);
    expectSame(oneByOne(source, {}), atOnce(source, {}, room));
    EXPECT_EQ(prompter_.count(), 0u);
}

// A label that a tag line's cut leaves empty cannot be planned: the whole filing goes in turn
// and makes what one by one makes, for the songs around it too.
TEST_F(TitleFilingTest, ALabelCutToNothingIsFiledInTurn) {
    MDatabase source;
    fill(source, 3000);
    const std::vector<int> titles = titlesOf(source);
    // The long album of one song made of continuation bytes alone, where the store holds it.
    std::string_view value;
    for (int title : titles) {
        const MRecord r(&source.store, title);
        for (int at = r.ptr(); at > 0; at = MRecord(&source.store, at).next()) {
            std::string_view text;
            if (MRecord(&source.store, at).labelView() == "TALB" &&
                source.store->textAt(at + MRecord::kHeaderSize + 5, text) && text.size() > 9999)
                value = text;
        }
    }
    ASSERT_FALSE(value.empty());
    std::memset(source.store->ptr(static_cast<int>(value.data() - source.store->ptr(0))), 0x80,
                value.size());
    MDatabase::FilingRoom room;
    expectSame(oneByOne(source, titles), atOnce(source, titles, room));
}

// After a planned filing the tree takes more songs, one by one and at once, and files them
// under the labels it holds (none made twice), as if all had gone in one by one.
TEST_F(TitleFilingTest, ATreeFiledAtOnceTakesMoreSongsLater) {
    MDatabase source;
    fill(source, 6000);
    const std::vector<int> titles = titlesOf(source);
    const std::vector<int> first(titles.begin(), titles.begin() + 4000);
    const std::vector<int> second(titles.begin() + 4000, titles.begin() + 5000);
    const std::vector<int> third(titles.begin() + 5000, titles.end());
    MDatabase::FilingRoom room;
    MDatabase db;
    db.clear(TRUE);
    ASSERT_EQ(db.addTitlesToTree(source.store, first, room), 4000);
    for (int title : second) db.addTitleToTree(MRecord(&source.store, title));
    ASSERT_EQ(db.addTitlesToTree(source.store, third, room), 1000);
    expectSame(oneByOne(source, titles), treeOf(db));
}

// A room made ready ahead (a search's, while the person types) files as a fresh room does:
// made ready for fewer songs than are filed, for as many, for more, and each time again
// after a filing left its arrays filled.
TEST_F(TitleFilingTest, ARoomMadeReadyAheadFilesAsAFreshOneDoes) {
    MDatabase source;
    fill(source, 12000);
    const std::vector<int> titles = titlesOf(source);
    const std::vector<int> some(titles.begin() + 1000, titles.begin() + 9000);
    const Tree expected = oneByOne(source, some);
    MDatabase::FilingRoom room;
    for (const size_t songs : {size_t{10}, some.size(), size_t{20000}, size_t{0}}) {
        SCOPED_TRACE(songs);
        room.prepare(songs);
        expectSame(expected, atOnce(source, some, room));
    }
}

// A song's pairs are copied as they lie in the source only where they lie exactly as filing
// writes them. Pairs laid out otherwise are written anew, as one by one writes them, in a
// filing of several runs of songs whose neighbours are copied: a key given again, an empty
// value (both left out of the song), a pair added later apart from the others, a value cut
// short inside its record.
TEST_F(TitleFilingTest, PairsLaidOutOtherwiseAreWrittenAnew) {
    struct Case {
        const char* name;
        void (*change)(MDatabase& source, int title);
    };
    const Case cases[] = {
        {"a key given again",
         [](MDatabase& source, int title) {
             MList(MRecord(&source.store, title)).prependPair("TRCK", "12");
         }},
        {"an empty value",
         [](MDatabase& source, int title) {
             MList(MRecord(&source.store, title)).prependPair("TCOM", "");
         }},
        {"a pair added apart",
         [](MDatabase& source, int title) {
             MList(MRecord(&source.store, title)).prependPair("TCOM", "Someone");
         }},
        {"a value cut short",
         [](MDatabase& source, int title) {
             for (int at = MRecord(&source.store, title).ptr(); at > 0;
                  at = MRecord(&source.store, at).next()) {
                 if (MRecord(&source.store, at).labelView() == "FILE")
                     *source.store->ptr(at + MRecord::kHeaderSize + 5 + 2) = '\0';
             }
         }},
    };
    MDatabase::FilingRoom room;
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        MDatabase source;
        fill(source, 9000);
        const std::vector<int> titles = titlesOf(source);
        // The first and last songs of the filing and one where a run of the read begins.
        for (const size_t i : {size_t{0}, size_t{4096}, titles.size() - 1})
            c.change(source, titles[i]);
        expectSame(oneByOne(source, titles), atOnce(source, titles, room));
    }
    EXPECT_EQ(prompter_.count(), 0u);
}
