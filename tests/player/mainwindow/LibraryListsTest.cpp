// The cascade of the library lists over fake lists and a small fake library: refills ripple
// down, selections are remembered per parent, double-clicks are deferred once and a repeat is
// refused.
#include "player/lists/LibraryLists.h"

#include <gtest/gtest.h>

#include <map>
#include <string>
#include <vector>

#include "controls/window/AppMessages.h"

namespace {

class FakeList : public LibraryListView {
public:
    int count() const override { return static_cast<int>(rows.size()); }
    int selection() const override { return selected; }
    CString text(int row) const override { return row >= 0 && row < count() ? rows[row].text : ""; }
    intptr_t data(int row) const override { return rows[row].data; }
    void select(int row) override { selected = row < count() ? row : -1; }
    void fill(const ListRows& given) override {
        rows = given;
        selected = -1;
        fills++;
    }
    void repaint() override { repaints++; }
    ListRows rows;
    int selected = -1;
    int fills = 0;
    int repaints = 0;
};

// genre -> artist -> album -> songs
using Tree =
    std::map<std::string, std::map<std::string, std::map<std::string, std::vector<std::string>>>>;

class FakeLibrary : public LibrarySource {
public:
    explicit FakeLibrary(Tree tree) : tree_(std::move(tree)) {}
    void genres(ListRows& rows) override {
        for (const auto& [genre, artists] : tree_) rows.push_back({genre.c_str(), 0});
    }
    void artists(const CString& genre, ListRows& rows) override {
        for (const auto& [artist, albums] : tree_[genre.str()]) rows.push_back({artist.c_str(), 0});
    }
    void albums(const CString& genre, const CString& artist, ListRows& rows) override {
        for (const auto& [album, songs] : tree_[genre.str()][artist.str()])
            rows.push_back({album.c_str(), 0});
    }
    void songs(const CString& genre, const CString& artist, const CString& album,
               ListRows& rows) override {
        intptr_t record = 100;
        for (const std::string& song : tree_[genre.str()][artist.str()][album.str()])
            rows.push_back({song.c_str(), record++});
    }
    CString statistics() override { return "2 Genres, 2 Artists, 3 Albums, 5 Songs"; }
    SongPtr songAtRecord(intptr_t record) override {
        added.push_back("record " + std::to_string(record));
        return SongPtr();
    }
    void addSong(const SongPtr&) override {}
    void addAlbum(const CString& g, const CString& a, const CString& album) override {
        added.push_back("album " + g.str() + "/" + a.str() + "/" + album.str());
    }
    void addArtist(const CString& g, const CString& a) override {
        added.push_back("artist " + g.str() + "/" + a.str());
    }
    void addGenre(const CString& g) override { added.push_back("genre " + g.str()); }
    std::vector<std::string> added;
    // The library as it stands; a test may change it, as a tag edit does.
    Tree tree_;
};

class FakeHost : public LibraryListsHost {
public:
    void setStatus(const CString& text) override { status = text.str(); }
    void showMessage(const CString& text) override { messages.push_back(text.str()); }
    void postDeferred(UINT message) override { posted.push_back(message); }
    void playlistAdded() override { playlistChanges++; }
    std::string status;
    std::vector<std::string> messages;
    std::vector<UINT> posted;
    int playlistChanges = 0;
};

class LibraryListsTest : public ::testing::Test {
protected:
    LibraryListsTest()
        : library(
              {{"Jazz", {{"Miles", {{"Blue", {"So What", "Freddie"}}, {"Kind", {"Flamenco"}}}}}},
               {"Rock", {{"Band", {{"Loud", {"One", "Two"}}}}}}}),
          lists(genres, artists, albums, songs, library, host) {}

    // The paints that the repaints ask for, in the order the lists would paint.
    void paintAll() {
        lists.updateArtists();
        lists.updateAlbums();
        lists.updateSongs();
    }

    FakeList genres, artists, albums, songs;
    FakeLibrary library;
    FakeHost host;
    LibraryLists lists;
};

TEST_F(LibraryListsTest, GenreChangeRipplesDownAndSelectionsAreRemembered) {
    lists.initDb();
    EXPECT_EQ(genres.count(), 2);
    EXPECT_EQ(genres.selected, 0);
    EXPECT_EQ(lists.updateArtists(), 1);  // refilled: this paint is skipped
    EXPECT_EQ(lists.updateArtists(), 0);  // nothing changed since
    EXPECT_EQ(lists.updateAlbums(), 1);
    EXPECT_EQ(lists.updateSongs(), 1);
    EXPECT_EQ(songs.text(0), CString("So What"));

    // Pick the second album and its only song, then the second genre.
    albums.select(1);
    lists.OnSelchangeAlbums();
    paintAll();
    EXPECT_EQ(songs.text(0), CString("Flamenco"));
    EXPECT_EQ(lists.curAlbum, CString("Kind"));
    genres.select(1);
    lists.OnSelchangeGenres();
    paintAll();
    EXPECT_EQ(artists.text(0), CString("Band"));
    EXPECT_EQ(songs.count(), 2);

    // Back to the first genre: the album chosen under its artist is selected again.
    genres.select(0);
    lists.OnSelchangeGenres();
    paintAll();
    EXPECT_EQ(albums.selected, 1);
    EXPECT_EQ(songs.text(0), CString("Flamenco"));
}

TEST_F(LibraryListsTest, ARememberedArtistThatIsGoneFallsBackToTheFirstRow) {
    lists.initDb();
    paintAll();
    lists.artistOfGenre["Jazz"] = "Nobody";
    lists.OnSelchangeGenres();
    paintAll();
    EXPECT_EQ(artists.selected, 0);
}

// A tag edit refills the lists: they select the edited entry where its new texts file it, not
// the first rows of the lists whose remembered texts it changed; a text that begins another
// row's text picks its own row.
TEST(LibraryListsEditTest, AfterATagEditTheEditedEntryStaysSelected) {
    FakeList genres, artists, albums, songs;
    FakeLibrary library(
        {{" all", {}}, {"Rock", {{"Band", {{"Loud", {"One More", "One", "Two"}}}}}}});
    FakeHost host;
    LibraryLists lists(genres, artists, albums, songs, library, host);
    const auto paintAll = [&] {
        lists.updateArtists();
        lists.updateAlbums();
        lists.updateSongs();
    };
    const auto selected = [](const FakeList& list) { return list.text(list.selected).str(); };
    lists.initDb();
    genres.select(1);
    lists.OnSelchangeGenres();
    paintAll();
    songs.select(1);
    paintAll();
    ASSERT_EQ(selected(songs), "One");

    // Its year: the same rows, "One" and not "One More" above it.
    SongPtr year(new CSong);
    year->set("TYER", "1999");
    lists.followEdit(lists.selection(), *year);
    lists.initDb();
    paintAll();
    ASSERT_EQ(selected(songs), "One");

    // Another album and title.
    library.tree_["Rock"]["Band"] = {{"Loud", {"One More", "Two"}}, {"Quiet", {"Deux", "Uno"}}};
    SongPtr edits(new CSong);
    edits->set("TALB", "Quiet");
    edits->set("TIT2", "Uno");
    lists.followEdit(lists.selection(), *edits);
    lists.initDb();
    paintAll();
    EXPECT_EQ(selected(genres), "Rock");
    EXPECT_EQ(selected(albums), "Quiet");
    EXPECT_EQ(selected(songs), "Uno");

    // Its genre now, with the " all" genre selected: " all" stays.
    genres.select(0);
    lists.OnSelchangeGenres();
    paintAll();
    SongPtr genre(new CSong);
    genre->set("TCON", "Pop");
    lists.followEdit(lists.selection(), *genre);
    lists.initDb();
    EXPECT_EQ(selected(genres), " all");
}

TEST_F(LibraryListsTest, LockedListsAreNotRead) {
    lists.initDb();
    lists.listsLocked = 1;
    const int fills = artists.fills;
    EXPECT_EQ(lists.updateArtists(), 0);
    EXPECT_EQ(lists.updateAlbums(), 0);
    EXPECT_EQ(lists.updateSongs(), 0);
    EXPECT_EQ(artists.fills, fills);
}

TEST_F(LibraryListsTest, DoubleClicksAreDeferredOnceAndRepeatsRefused) {
    lists.initDb();
    paintAll();
    // An album: the first call only posts; the posted call adds.
    lists.OnDblclkAlbums();
    EXPECT_EQ(host.posted, std::vector<UINT>{WM_APP_DBLCLK_ALBUM});
    EXPECT_TRUE(library.added.empty());
    lists.OnDblclkAlbumsPosted();
    EXPECT_EQ(library.added, std::vector<std::string>{"album Jazz/Miles/Blue"});
    EXPECT_EQ(lists.deferAlbums, 1);
    EXPECT_EQ(host.playlistChanges, 1);
    // The same album again: refused with the message, nothing posted.
    lists.OnDblclkAlbums();
    EXPECT_EQ(host.posted.size(), 1u);
    EXPECT_EQ(host.messages.back(), LibraryLists::kAlreadyAdded);

    // A song (once the songs list has painted and knows its row): added at once; again only
    // after another row was selected.
    paintAll();
    lists.OnDblclkSongs();
    EXPECT_EQ(library.added.back(), "record 100");
    lists.OnDblclkSongs();
    EXPECT_EQ(host.messages.back(), LibraryLists::kAlreadyAdded);
    songs.select(1);
    lists.updateSongs();
    songs.select(0);
    lists.updateSongs();
    lists.OnDblclkSongs();
    EXPECT_EQ(library.added.back(), "record 100");
    EXPECT_EQ(library.added.size(), 3u);
}

TEST(LibraryListsAllRowTest, TheAllRowsAddNothingAndShowTheSummary) {
    FakeList genres, artists, albums, songs;
    FakeLibrary library({{" all", {{" all", {{" all", {"x"}}}}}}});
    FakeHost host;
    LibraryLists lists(genres, artists, albums, songs, library, host);
    lists.initDb();
    lists.updateArtists();
    lists.updateAlbums();
    EXPECT_EQ(host.messages.back(), "2 Genres, 2 Artists, 3 Albums, 5 Songs");
    lists.OnDblclkGenres();
    lists.OnDblclkArtists();
    EXPECT_TRUE(host.posted.empty());
    EXPECT_TRUE(library.added.empty());
}

TEST(LibraryListsEmptyTest, AnEmptyLibraryShowsItsStatistics) {
    FakeList genres, artists, albums, songs;
    FakeLibrary library({});
    FakeHost host;
    LibraryLists lists(genres, artists, albums, songs, library, host);
    lists.curGenre = "Jazz";
    lists.initDb();
    EXPECT_EQ(lists.curGenre, CString(""));
    EXPECT_EQ(host.status, "2 Genres, 2 Artists, 3 Albums, 5 Songs");
    EXPECT_EQ(genres.selected, -1);
}

}  // namespace
