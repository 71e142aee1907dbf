// The library's lists, the current playlist built from them, the selection gatherer, and
// random playlists and shuffle, on small libraries made in memory.
#include <gtest/gtest.h>

#include <algorithm>
#include <set>
#include <string>
#include <vector>

#include "library/MusicLib.h"
#include "platform/Random.h"
#include "tests/library/LibraryFixture.h"
#include "util/String.h"

namespace {

using Texts = std::vector<std::string>;

class LibraryListsTest : public LibraryFixture {
protected:
    LibraryListsTest() {
        setRegString("DbLocation", dataDir());
        lib.init(1);
    }
    ~LibraryListsTest() override { lib.library().dirty = 0; }

    void add(const char* genre, const char* artist, const char* album, const char* title,
             const char* file, const char* track = "", const char* year = "") {
        lib.library().addSong(song(genre, artist, album, title, file, track, year));
    }
    static Texts texts(const ListRows& rows) {
        Texts out;
        for (const ListRow& r : rows) out.push_back(r.text.str());
        return out;
    }
    Texts playlistTexts() {
        ListRows rows;
        lib.displayPlaylist(rows);
        return texts(rows);
    }
    Texts playlistFiles() {
        Texts out;
        for (SongListNode* n = lib.playlist().first; n; n = n->next)
            out.push_back(n->song->get("FILE", FALSE).str());
        return out;
    }
    Texts artists(const char* genre) {
        ListRows rows;
        lib.getArtists(genre, rows);
        return texts(rows);
    }
    Texts albums(const char* genre, const char* artist, int alpha) {
        ListRows rows;
        lib.getAlbums(genre, artist, rows, alpha);
        return texts(rows);
    }
    Texts songs(const char* genre, const char* artist, const char* album) {
        ListRows rows;
        lib.getSongs(genre, artist, album, rows);
        return texts(rows);
    }
    Texts gathered(const SongPtr& selection) {
        SongList found;
        lib.searchForMp3s(found, selection);
        Texts out;
        for (SongListNode* n = found.first; n; n = n->next)
            out.push_back(n->song->get("FILE", FALSE).str());
        return out;
    }

    mdb::MusicLib lib;
};

}  // namespace

TEST_F(LibraryListsTest, GenresAndArtistsInStoreOrderWithAllOnlyForTwoOrMoreArtists) {
    add("Rock", "Solo", "One", "t1", "/m/1");
    add("Jazz", "Miles", "Kind", "t2", "/m/2");
    add("Jazz", "Coltrane", "Love", "t3", "/m/3");
    ListRows genres;
    lib.getGenres(genres);
    // Newest label first; " all" entered just after the first song's genre.
    EXPECT_EQ(texts(genres), (Texts{"Jazz", " all", "Rock"}));
    EXPECT_EQ(genres[0].data, 0);
    EXPECT_EQ(artists("Rock"), (Texts{"Solo"}));
    EXPECT_EQ(artists("Jazz"), (Texts{"Coltrane", " all", "Miles"}));
    EXPECT_EQ(artists("Nothing"), Texts{});
}

TEST_F(LibraryListsTest, AlbumsByYearReverseTiesAndByNameForAllArtists) {
    add("G", "X", "A", "a", "/m/a", "", "2001");
    add("G", "X", "B", "b", "/m/b", "", "2001");
    add("G", "X", "C", "c", "/m/c", "", "2001");
    // Store order C, B, A: equal years come out reversed, so A, B, C... as the loops leave.
    EXPECT_EQ(albums("G", "X", 0), (Texts{" all", "A", "B", "C"}));
    add("G", "X", "Old", "o", "/m/o", "", "1990");
    add("G", "X", "Undated", "u", "/m/u");
    // Store order Undated, Old, C, B, " all", A: the exchanges on equal years leave C, A, B.
    EXPECT_EQ(albums("G", "X", 0), (Texts{" all", "Undated", "Old", "C", "A", "B"}));
    EXPECT_EQ(albums("G", "X", 1), (Texts{" all", "A", "B", "C", "Old", "Undated"}));
    // No song stands under (genre, " all", " all").
    EXPECT_EQ(albums("G", " all", 0), (Texts{"A", "B", "C", "Old", "Undated"}));
}

// A list of every album long enough to be sorted on several threads: by name ignoring ASCII
// case, albums equal but for case in the list's order (the newest first).
TEST_F(LibraryListsTest, ALongListOfAllAlbumsSortsByNameKeepingTheListsOrderForTies) {
    const char* const cases[] = {"Blue ", "BLUE ", "blue ", "_Blue ", "Bl\xC3\xBC "};
    Texts added;
    for (int i = 0; i < 10000; ++i) {
        const std::string album =
            cases[i % 5] + std::to_string(i / 5 % 1000) + "/" + std::to_string(i / 5000);
        const std::string file = "/m/" + std::to_string(i);
        add("G", i % 2 ? "X" : "Y", album.c_str(), "t", file.c_str());
        added.push_back(album);
    }
    Texts expected(added.rbegin(), added.rend());
    std::stable_sort(expected.begin(), expected.end(),
                     [](const std::string& a, const std::string& b) {
                         return jv_stricmp(a.c_str(), b.c_str()) < 0;
                     });
    EXPECT_EQ(albums("G", " all", 0), expected);
}

// The albums of every artist are found through what the artists list just walked, and only
// while the library is the one it walked: after the library is emptied and filled again with
// a first song of the same labels but a longer path (the artists' " all" then lies elsewhere
// in a list that starts where it started), and after a song is added, the albums are the new
// ones.
TEST_F(LibraryListsTest, AlbumsOfEveryArtistFollowTheLibraryAfterTheArtistsWereListed) {
    add("G", "X", "A", "a", "/m/a");
    add("G", "Y", "B", "b", "/m/b");
    add("H", "Z", "C", "c", "/m/c");
    EXPECT_EQ(artists(" all"), (Texts{"Z", "Y", " all", "X"}));
    EXPECT_EQ(albums(" all", " all", 0), (Texts{"A", "B", "C"}));
    lib.library().clear(TRUE);
    add("G", "X", "A", "a", "/m/a/in/a/folder/with/a/much/longer/name");
    add("G", "V", "E", "e", "/m/e");
    add("H", "W", "F", "f", "/m/f");
    EXPECT_EQ(albums(" all", " all", 0), (Texts{"A", "E", "F"}));
    EXPECT_EQ(songs(" all", " all", "E"), Texts{"e"});
    EXPECT_EQ(artists(" all"), (Texts{"W", "V", " all", "X"}));
    EXPECT_EQ(songs(" all", " all", "F"), Texts{"f"});
    add("H", "W", "D", "d", "/m/d");
    EXPECT_EQ(albums(" all", " all", 0), (Texts{"A", "D", "E", "F"}));
    EXPECT_EQ(songs(" all", " all", "D"), Texts{"d"});
}

TEST_F(LibraryListsTest, EqualYearsComeOutAsTheExchangeLoopsLeaveThem) {
    // Store order C, B, A (the last added first); the exchange on equal years reverses it.
    add("G", "X", "A", "a", "/m/a", "", "1999");
    add("G", "X", "B", "b", "/m/b", "", "1999");
    add("G", "X", "C", "c", "/m/c", "", "1999");
    ListRows rows;
    lib.getAlbums("G", "X", rows, 0);
    EXPECT_EQ(texts(rows), (Texts{" all", "A", "B", "C"}));
    // The newest song of an album decides its year.
    add("G", "Y", "Mixed", "old", "/m/y1", "", "1980");
    add("G", "Y", "Mixed", "new", "/m/y2");
    add("G", "Y", "Dated", "d", "/m/y3", "", "1970");
    EXPECT_EQ(albums("G", "Y", 0), (Texts{" all", "Mixed", "Dated"}));
    add("G", "Z", "Only", "z", "/m/z", "", "2000");
    EXPECT_EQ(albums("G", "Z", 0), (Texts{"Only"}));
}

TEST_F(LibraryListsTest, SongsByTrackWithOffsetsAndByTitleForAllAlbums) {
    add("G", "X", "A", "Third", "/m/3", "3/12");
    add("G", "X", "A", "First", "/m/1", "1");
    add("G", "X", "A", "NoTrack", "/m/0");
    add("G", "X", "A", "first", "/m/dup", "1");
    ListRows rows;
    lib.getSongs("G", "X", "A", rows);
    // Store order first, NoTrack, First, Third; equal tracks are exchanged.
    EXPECT_EQ(texts(rows), (Texts{"NoTrack", "First", "first", "Third"}));
    for (const ListRow& r : rows)
        EXPECT_EQ(lib.library().getSongAtRecord(static_cast<int>(r.data))->get("TIT2", FALSE),
                  r.text);
    rows.clear();
    lib.getSongs("G", "X", " all", rows);
    EXPECT_EQ(texts(rows), (Texts{"first", "First", "NoTrack", "Third"}));
}

// Songs without titles (a scan gives them their paths) are told apart by their file names, in
// the songs list and the playlist; the library keeps the paths.
TEST_F(LibraryListsTest, UntitledSongsShowTheirFileNames) {
    add("G", "X", "A", "/music/x/Intro.mp3", "/music/x/Intro.mp3", "1");
    add("G", "X", "A", "/music/x/Outro.ogg", "/music/x/Outro.ogg", "2");
    ListRows rows;
    lib.getSongs("G", "X", "A", rows);
    EXPECT_EQ(texts(rows), (Texts{"Intro", "Outro"}));
    EXPECT_EQ(lib.library().getSongAtRecord(static_cast<int>(rows[1].data))->get("TIT2", FALSE),
              "/music/x/Outro.ogg");
    lib.addAlbumToPlaylist("G", "X", "A");
    EXPECT_EQ(playlistTexts(), (Texts{"Intro by X on A in G", "Outro by X on A in G"}));
}

TEST_F(LibraryListsTest, GenresForEditStatisticsFindSongAndFileAt) {
    CStringArray names;
    lib.getGenresForEdit(names);
    ASSERT_EQ(names.GetSize(), 126);
    EXPECT_EQ(names[0], "Acid");  // byte order: before "a Capella"
    EXPECT_EQ(lib.getStatistics(), "0 Genres, 0 Artists, 0 Albums, 0 Songs");
    add("Rock", "X", "A", "t", "/m/t", "4");
    add("rock", "Y", "B", "u", "/m/u");
    names.RemoveAll();
    lib.getGenresForEdit(names);
    EXPECT_EQ(names.GetSize(), 128);  // "Rock" is a standard name
    EXPECT_EQ(names[0], " all");
    EXPECT_TRUE(String::CStringArrayContains(names, "rock"));
    EXPECT_EQ(lib.countStatistics(), "2 Genres, 2 Artists, 2 Albums, 2 Songs");
    EXPECT_EQ(lib.findSong("Rock", "X", "A", "t")->get("FILE", FALSE), "/m/t");
    EXPECT_EQ(lib.findSong("Rock", "X", "A", "t")->get("TRCK", FALSE), "4");
    const SongPtr missing = lib.findSong("Rock", "X", "A", "nope");
    EXPECT_EQ(missing->get("FILE", FALSE), "");
    EXPECT_EQ(missing->get("TIT2", FALSE), "nope");
    EXPECT_EQ(lib.getFileAt(1), "/m/u");
    EXPECT_EQ(lib.getFileAt(2), "");
}

TEST_F(LibraryListsTest, AlbumArtistAndGenreGoToThePlaylistInTheirOrders) {
    add("G", "X", "A", "Abd", "/m/abd");
    add("G", "X", "A", "abc", "/m/abc");
    add("G", "X", "A", "Two", "/m/two", "2");
    lib.addAlbumToPlaylist("G", "X", "A");
    EXPECT_EQ(playlistFiles(), (Texts{"/m/abc", "/m/abd", "/m/two"}));
    lib.playlist().removeAll();
    add("G", "Y", "Y1999", "a", "/m/y99", "", "1999");
    add("G", "Y", "Y1995", "b", "/m/y95", "", "1995");
    add("G", "Y", "Undated", "c", "/m/y0");
    lib.addArtistToPlaylist("G", "Y");
    EXPECT_EQ(playlistFiles(), (Texts{"/m/y0", "/m/y95", "/m/y99"}));
    lib.playlist().removeAll();
    lib.addGenreToPlaylist("G");
    // Artists in store order: Y entered last, so it comes first.
    EXPECT_EQ(playlistFiles(), (Texts{"/m/y0", "/m/y95", "/m/y99", "/m/abc", "/m/abd", "/m/two"}));
    EXPECT_EQ(playlistTexts()[0], "c by Y on Undated in G");
}

TEST_F(LibraryListsTest, MoveUpAndUpdateKeepTheNodes) {
    for (const char* f : {"/m/1", "/m/2", "/m/3"}) add("G", "X", "A", f, f);
    for (const char* f : {"/m/1", "/m/2", "/m/3", "/m/2"})
        lib.addSongToPlaylist(lib.library().songByFile(f));
    ListRows before;
    lib.displayPlaylist(before);
    lib.movePlaylistUp(0);
    lib.movePlaylistUp(4);
    EXPECT_EQ(playlistFiles(), (Texts{"/m/1", "/m/2", "/m/3", "/m/2"}));
    lib.movePlaylistUp(1);
    EXPECT_EQ(playlistFiles(), (Texts{"/m/2", "/m/1", "/m/3", "/m/2"}));
    lib.movePlaylistUp(3);
    EXPECT_EQ(playlistFiles(), (Texts{"/m/2", "/m/1", "/m/2", "/m/3"}));
    EXPECT_EQ(lib.playlist().last->song->get("FILE", FALSE), "/m/3");
    EXPECT_EQ(lib.playlist().first->prev, nullptr);
    EXPECT_EQ(lib.playlist().last->next, nullptr);
    // The row data still points at the same nodes.
    EXPECT_EQ(reinterpret_cast<SongListNode*>(before[0].data), lib.playlist().first->next);

    SongPtr renamed(new CSong(lib.library().songByFile("/m/2")));
    renamed->set("TIT2", "New");
    lib.updatePlaylist(lib.library().songByFile("/m/2"), renamed);
    // The others have their paths for titles and show their file names.
    EXPECT_EQ(playlistTexts(), (Texts{"New by X on A in G", "1 by X on A in G",
                                      "New by X on A in G", "3 by X on A in G"}));
}

TEST_F(LibraryListsTest, TheSelectionGathererCollectsEachSongOnce) {
    add("G", "X", "A", "1", "/m/1");
    add("G", "X", "B", "2", "/m/2");
    add("G", "Y", "A", "3", "/m/3");
    add("H", "X", "A", "4", "/m/4");
    add("G", "", "C", "5", "/m/5");
    const std::set<std::string> allG{"/m/1", "/m/2", "/m/3", "/m/5"};
    auto asSet = [](const Texts& t) { return std::set<std::string>(t.begin(), t.end()); };
    EXPECT_EQ(gathered(song("G", "", "", "", "")).size(), 4u);
    EXPECT_EQ(asSet(gathered(song("G", "", "", "", ""))), allG);
    EXPECT_EQ(asSet(gathered(song("G", " all", "", "", ""))), allG);
    // " unknown" names the songs without that field, never every song of the level above.
    EXPECT_EQ(gathered(song("G", " unknown", "", "", "")), (Texts{"/m/5"}));
    EXPECT_EQ(gathered(song("G", " unknown", "C", "", "")), (Texts{"/m/5"}));
    add("G", "X", "", "6", "/m/6");
    EXPECT_EQ(gathered(song("G", "X", " unknown", "", "")), (Texts{"/m/6"}));
    EXPECT_EQ(asSet(gathered(song("G", "X", "", "", ""))),
              (std::set<std::string>{"/m/1", "/m/2", "/m/6"}));
    // A single song is found as itself, also without an artist or album.
    EXPECT_EQ(gathered(song("G", "X", "", "6", "/m/6")), (Texts{"/m/6"}));
    EXPECT_EQ(gathered(song("G", "", "C", "5", "/m/5")), (Texts{"/m/5"}));
    EXPECT_EQ(gathered(song("G", "X", "A", "", "")), (Texts{"/m/1"}));
    EXPECT_EQ(asSet(gathered(song(" all", " all", "A", "", ""))),
              (std::set<std::string>{"/m/1", "/m/3", "/m/4"}));
    EXPECT_EQ(gathered(song(" all", " all", "A", "", "/m/3")), (Texts{"/m/3"}));
    EXPECT_EQ(gathered(song("Nope", "", "", "", "")), Texts{});
}

TEST_F(LibraryListsTest, ShuffleInterleavesAlbumsInTheMapsWalkOrder) {
    // "A" and "B" hash to buckets 14 and 15: A is met first in every pass.
    add("G", "X", "A", "a1", "/m/a1");
    add("G", "X", "A", "a2", "/m/a2");
    add("G", "X", "A", "a3", "/m/a3");
    add("G", "X", "B", "b1", "/m/b1");
    add("G", "X", "", "u1", "/m/u1");
    for (const char* f : {"/m/b1", "/m/a1", "/m/a2", "/m/a3"})
        lib.addSongToPlaylist(lib.library().songByFile(f));
    lib.shufflePlaylist();
    EXPECT_EQ(playlistFiles(), (Texts{"/m/a1", "/m/b1", "/m/a2", "/m/a3"}));
    lib.addSongToPlaylist(lib.library().songByFile("/m/u1"));
    lib.shufflePlaylist();
    // " unknown" is one more album; its bucket decides where it stands in each pass.
    const unsigned unknownBucket = CMapStringToPtr::HashKey(" unknown") % 17;
    const unsigned aBucket = CMapStringToPtr::HashKey("A") % 17;
    const Texts expected = unknownBucket < aBucket
                               ? Texts{"/m/u1", "/m/a1", "/m/b1", "/m/a2", "/m/a3"}
                               : Texts{"/m/a1", "/m/b1", "/m/u1", "/m/a2", "/m/a3"};
    EXPECT_EQ(playlistFiles(), expected);
    lib.playlist().removeAll();
    lib.shufflePlaylist();
    EXPECT_EQ(lib.playlist().count, 0);
}

TEST_F(LibraryListsTest, RandomPlaylistsFollowTheGeneratorsDraws) {
    auto fillGenre = [&](const char* genre, int n) {
        for (int i = 0; i < n; ++i) {
            CString file;
            file.Format("/m/%s/%03d", genre, i);
            CString title;
            title.Format("t%03d", i);
            add(genre, "X", "A", title, file);
        }
    };
    fillGenre("Hundred", 100);
    fillGenre("Few", 7);
    fillGenre("Many", 150);

    std::vector<DWORD> offsets;
    ASSERT_EQ(lib.countSongsInGenre("Many", offsets), 150);
    const CString lastStored = lib.library().getSongAtRecord(offsets.back())->get("FILE", FALSE);
    // The same draws by hand: index(m) scaled by the count left minus one.
    platform::jv_srand(7);
    std::vector<DWORD> left = offsets;
    Texts expected;
    for (int i = 0; i < 100; ++i) {
        const int b = static_cast<int>(platform::jv_rand() * (1.0f / 32767.0f) *
                                       static_cast<double>(left.size() - 1));
        expected.push_back(lib.library().getSongAtRecord(left[b])->get("FILE", FALSE).str());
        left.erase(left.begin() + b);
    }
    platform::jv_srand(7);
    lib.getRandomPlaylist("Many");
    EXPECT_EQ(playlistFiles(), expected);
    const Texts many = playlistFiles();
    EXPECT_EQ(std::set<std::string>(many.begin(), many.end()).size(), 100u);
    EXPECT_EQ(std::count(many.begin(), many.end(), lastStored.str()), 0);

    lib.playlist().removeAll();
    ASSERT_EQ(lib.countSongsInGenre("Hundred", offsets), 100);
    const CString onlyLeft = lib.library().getSongAtRecord(offsets.back())->get("FILE", FALSE);
    lib.getRandomPlaylist("Hundred");
    EXPECT_EQ(lib.playlist().count, 100);
    EXPECT_EQ(lib.playlist().last->song->get("FILE", FALSE), onlyLeft);

    lib.playlist().removeAll();
    lib.getRandomPlaylist("Few");
    const Texts few = playlistFiles();
    EXPECT_EQ(few.size(), 7u);
    EXPECT_EQ(std::set<std::string>(few.begin(), few.end()).size(), 7u);
    lib.RandomizePlaylist();
    const Texts again = playlistFiles();
    EXPECT_EQ(std::multiset<std::string>(again.begin(), again.end()),
              std::multiset<std::string>(few.begin(), few.end()));
}
