// The music library object: data folder, loading and saving, the search views, maintenance.
#include <gtest/gtest.h>

#include "library/MusicLib.h"
#include "library/PicCache.h"
#include "tests/library/LibraryFixture.h"

namespace {

using Labels = std::vector<std::string>;

class MusicLibTest : public LibraryFixture {
protected:
    MusicLibTest() { setRegString("DbLocation", dataDir()); }

    // A library of n songs: genres G0..G2, artists A0..A4, albums by artist, saved.
    static void fill(mdb::MusicLib& lib, int n) {
        for (int i = 0; i < n; ++i) {
            CString genre, artist, album, title, file;
            genre.Format("G%d", i % 3);
            artist.Format("A%d", i % 5);
            album.Format("B%d", i % 5);
            title.Format("T%d", i);
            file.Format("/m/%05d.ogg", i);
            lib.library.addSong(song(genre, artist, album, title, file));
        }
    }
};

}  // namespace

TEST_F(MusicLibTest, TheDataFolderComesFromTheRegistryAndIsWrittenBack) {
    mdb::MusicLib lib;
    EXPECT_EQ(lib.extensions.GetCount() >= 2, true);  // at least ogg and flac
    lib.readDbLocation();
    EXPECT_EQ(lib.getDbLocation(), dataDir());
    EXPECT_EQ(lib.library.store->getPath(), dataFile("Jukovant.jv"));
    lib.setDbLocation(root_.path());
    EXPECT_EQ(regString("DbLocation"), root_.path());
    EXPECT_TRUE(logHas("setDbLocation: " + root_.path().str()));
    // Without a value the system's data folder stands in, never the root folder.
    setRegString("DbLocation", "");
    lib.readDbLocation();
    EXPECT_EQ(lib.getDbLocation(), root_.path() + "/xdg-data/jukovant");
}

TEST_F(MusicLibTest, InitWithoutReadingLeavesTheLibraryEmpty) {
    {
        mdb::MusicLib lib;
        lib.init(0);
        fill(lib, 4);
        lib.writeDb();
    }
    mdb::MusicLib lib;
    lib.init(1);
    EXPECT_EQ(lib.library.songCount, 0);
    EXPECT_EQ(regString("DbLocation"), dataDir());
    lib.init(0);
    EXPECT_EQ(lib.library.songCount, 4);
    EXPECT_EQ(lib.getStatistics(), "3 Genres, 4 Artists, 4 Albums, 4 Songs");
    EXPECT_EQ(lib.songTotal, 4);
    EXPECT_EQ(lib.checkReReadDb(), 0);
    lib.writeDb();
    EXPECT_EQ(lib.checkReReadDb(), 1);
}

TEST_F(MusicLibTest, StatisticsOfAnEmptyLibraryAddNothingToIt) {
    mdb::MusicLib lib;
    lib.init(0);
    lib.songTotal = 7;
    EXPECT_EQ(lib.getStatistics(), "0 Genres, 0 Artists, 0 Albums, 0 Songs");
    EXPECT_EQ(lib.songTotal, 0);
    lib.writeDb();
    EXPECT_EQ(readData("Jukovant.jv").size(), 100u);
}

TEST(PicCacheTest, LookupFindsTheLatestEntry) {
    PicCache cache(1000);
    BYTE* buffer = nullptr;
    int size = 0;
    EXPECT_EQ(cache.lookup("none", &buffer, &size), 0);
    cache.add("k", new BYTE[3]{1, 2, 3}, 3);
    cache.add("k", new BYTE[2]{7, 8}, 2);  // the first is freed
    ASSERT_EQ(cache.lookup("k", &buffer, &size), 1);
    EXPECT_EQ(size, 2);
    EXPECT_EQ(buffer[0], 7);
}

TEST_F(MusicLibTest, MaintenanceRunsFromTheThresholdOnOrWhenForced) {
    mdb::MusicLib lib;
    lib.init(0);
    fill(lib, 1500);
    for (int i = 0; i < 1427; ++i) {
        CString file;
        file.Format("/m/%05d.ogg", i);
        lib.removeSongFromDb(file);
    }
    const int used = lib.library.store->getUsed();
    EXPECT_EQ(lib.garbageCollect(nullptr, 0), 0);
    EXPECT_TRUE(logHas("garbageCollect not done"));
    EXPECT_EQ(lib.library.store->getUsed(), used);

    lib.removeSongFromDb("/m/01427.ogg");
    ASSERT_EQ(lib.garbageCollect(nullptr, 0), 1);
    EXPECT_TRUE(logHas("garbageCollect being done"));
    EXPECT_EQ(lib.library.deletedSongs, 0);
    EXPECT_EQ(lib.library.songCount, 72);
    EXPECT_LT(lib.library.store->getUsed(), used / 10);
    // The compacted library was saved; a reload shows the same lists.
    mdb::MusicLib reloaded;
    reloaded.init(0);
    EXPECT_EQ(prompter_.count(), 0u);
    EXPECT_EQ(reloaded.library.songCount, 72);
    EXPECT_EQ(reloaded.library.deletedSongs, 0);
    EXPECT_EQ(reloaded.getStatistics(), lib.countStatistics());
    EXPECT_EQ(files(reloaded.library.titles("G0", "A3", "B3")).size(),
              files(lib.library.titles("G0", "A3", "B3")).size());
    // Forced, it runs with nothing removed as well.
    EXPECT_EQ(lib.garbageCollect(nullptr, 1), 1);
}

TEST_F(MusicLibTest, ASearchNarrowsTheViewButNeverWhatIsSaved) {
    {
        mdb::MusicLib lib;
        lib.init(0);
        fill(lib, 10);
        lib.library.addSong(song("Pop", "Beat Band", "Hits", "Beat It", "/m/beat.ogg"));
        lib.writeDb();
        lib.SearchSetup();
        EXPECT_EQ(lib.Search("beat"), 1);
        EXPECT_EQ(lib.library.songCount, 1);
        EXPECT_EQ(lib.library.files.getSize(), 11);  // the file list is never narrowed
        // A change made during the search goes to the whole library...
        lib.addSongToDb(nullptr, song("Pop", "New", "Album", "Fresh", "/m/fresh.ogg"),
                        "/m/fresh.ogg");
        EXPECT_EQ(lib.library.songCount, 1);
        lib.SearchClear();
        EXPECT_EQ(lib.library.songCount, 12);
        // ...and one made after clearing is kept when the search ends.
        lib.removeSongFromDb("/m/00001.ogg");
        EXPECT_EQ(lib.Search("fresh"), 1);
        // Destroyed with unsaved changes while narrowed: the whole library is saved.
    }
    EXPECT_EQ(prompter_.count(), 0u);
    mdb::MusicLib lib;
    lib.init(0);
    EXPECT_EQ(prompter_.count(), 0u);
    EXPECT_EQ(lib.library.songCount, 11);
    EXPECT_EQ(lib.library.files.getSize(), 11);
    lib.SearchSetup();
    lib.SearchCancel();
    EXPECT_EQ(lib.library.songCount, 11);
    // Cancelling without a search keeps the library.
    lib.SearchCancel();
    EXPECT_EQ(lib.library.songCount, 11);
}

TEST_F(MusicLibTest, SearchWordsNarrowInTurn) {
    mdb::MusicLib lib;
    lib.init(0);
    lib.library.addSong(song("Pop", "Beat Band", "Hits", "Beat It", "/m/1.ogg"));
    lib.library.addSong(song("Pop", "BEAT", "Other", "Slow", "/m/2.ogg"));
    lib.library.addSong(song("Rock", "X", "Y", "Beat goes on", "/m/3.ogg", "", "beat"));
    lib.SearchSetup();
    EXPECT_EQ(lib.Search("beat  pop"), 2);
    EXPECT_EQ(lib.Search("slow"), 1);
    EXPECT_EQ(lib.Search("nothing"), 0);  // keeps what the words before it left
    EXPECT_EQ(lib.library.songCount, 1);
    lib.SearchClear();
    EXPECT_EQ(lib.Search("rock"), 1);
}
