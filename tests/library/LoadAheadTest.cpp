// The library's files read ahead at the start: the load takes them only while they are what
// is on disk (damaged files read ahead are refused as the load's own: MDatabaseTest).
#include <gtest/gtest.h>

#include <filesystem>
#include <functional>
#include <string>

#include "library/LoadAhead.h"
#include "library/MDatabase.h"
#include "tests/library/LibraryFixture.h"

namespace {

class LoadAheadTest : public LibraryFixture {
protected:
    LoadAheadTest() { db.setDir(dataDir()); }
    ~LoadAheadTest() override { LoadAhead::drop(); }

    // Reads the data folder ahead, as the start does, and waits until it has been read.
    void readAhead(const CString& folder) {
        LoadAhead::start(folder);
        LoadAhead::settle();
    }
    // A fresh database loaded from the data folder.
    void load(MDatabase& into) {
        into.setDir(dataDir());
        into.read();
    }

    MDatabase db;
};

}  // namespace

TEST_F(LoadAheadTest, ALibraryReadAheadLoadsAsItDoesReadThenAndIsTakenOnce) {
    db.addSong(song("G", "A", "B", "T", "/m/1.ogg"));
    db.addSong(song("H", "C", "D", "U", "/m/2.ogg"));
    ASSERT_EQ(db.write(), 0);
    readAhead(dataDir());
    MDatabase loaded;
    load(loaded);
    EXPECT_EQ(prompter_.count(), 0u);
    EXPECT_EQ(loaded.songCount, 2);
    EXPECT_EQ(loaded.files.getSize(), 2);
    EXPECT_EQ(labels(loaded.genres()), labels(db.genres()));
    EXPECT_EQ(loaded.files.getAt(1), "/m/2.ogg");
    // The store is the load's own: it saves and reads back like any other.
    ASSERT_EQ(loaded.addSong(song("G", "A", "B", "V", "/m/3.ogg")), 1);
    ASSERT_EQ(loaded.write(), 0);
    MDatabase again;
    load(again);
    EXPECT_EQ(again.songCount, 3);
    EXPECT_EQ(LoadAhead::take(dataDir()), nullptr);
}

// Files saved, replaced or removed after the read ahead, or a read ahead of another folder:
// the load reads the files as they are.
TEST_F(LoadAheadTest, FilesThatChangedSinceTheReadAheadAreReadAgain) {
    db.addSong(song("G", "A", "B", "T", "/m/1.ogg"));
    ASSERT_EQ(db.write(), 0);
    const std::string oneSong = readData("Jukovant.jv");
    const std::string oneList = readData("Jukovant.jvfls");
    const std::string oneTags = readData("Jukovant.jvtgs");
    db.addSong(song("G", "A", "B", "U", "/m/2.ogg"));
    auto restoreOne = [&] {
        TempDir::write(dataFile("Jukovant.jv"), oneSong);
        TempDir::write(dataFile("Jukovant.jvfls"), oneList);
        TempDir::write(dataFile("Jukovant.jvtgs"), oneTags);
    };
    struct Change {
        const char* name;
        std::function<void()> after;  // what happens between the read ahead and the load
        int songs;                    // what the load then finds
    };
    const CString other = dataDir() + "-other";
    std::filesystem::create_directories(other.str());
    const Change changes[] = {
        {"all three saved", [&] { ASSERT_EQ(db.write(), 0); }, 2},
        {"the tag lines alone rewritten, damaged",
         [&] { TempDir::write(dataFile("Jukovant.jvtgs"), std::string("\x05\x00\x01", 3)); }, 0},
        {"the store removed", [&] { std::filesystem::remove(dataFile("Jukovant.jv").str()); }, 0},
    };
    for (const Change& c : changes) {
        restoreOne();
        readAhead(dataDir());
        c.after();
        MDatabase loaded;
        load(loaded);
        EXPECT_EQ(loaded.songCount, c.songs) << c.name;
        EXPECT_EQ(loaded.files.getSize(), c.songs) << c.name;
    }
    // Another folder's read ahead is no read of this one.
    restoreOne();
    ASSERT_EQ(db.write(), 0);
    for (const char* name : {"Jukovant.jv", "Jukovant.jvfls", "Jukovant.jvtgs"})
        std::filesystem::copy_file(dataFile(name).str(), (other + "/" + name).str());
    restoreOne();
    readAhead(other);
    MDatabase loaded;
    load(loaded);
    EXPECT_EQ(loaded.songCount, 1);
}

// The statistics line's figures of a library read ahead are counted on the read ahead's thread:
// the load hands them on as long as nothing writes to the tree, and they are what a walk of
// the loaded tree counts (and after songs are added, when they still vouch for the tree); a
// load without a read ahead counts nothing ahead.
TEST_F(LoadAheadTest, TheFiguresCountedAheadAreTheWalksOfTheLoadedTree) {
    for (int i = 0; i < 40; ++i) {
        CString genre, artist, album, title, file;
        genre.Format("Genre %d", i % 3);
        artist.Format("Artist %d", i % 7);
        album.Format("Album %d", i % 11);
        title.Format("Title %d", i);
        file.Format("/m/%02d.ogg", i);
        db.addSong(song(i % 13 == 0 ? "" : genre.c_str(), artist, album, title, file));
    }
    ASSERT_EQ(db.write(), 0);
    auto expectTheWalks = [](MDatabase& tree, const char* when) {
        SCOPED_TRACE(when);
        int genres = 0, artists = 0, albums = 0, songs = 0;
        if (!tree.filedCounts(genres, artists, albums, songs))
            return false;
        const MDatabase::TreeCounts walked = MDatabase::countTree(tree.store);
        EXPECT_EQ(genres, walked.genres);
        EXPECT_EQ(artists, walked.artists);
        EXPECT_EQ(albums, walked.albums);
        EXPECT_EQ(songs, walked.songs);
        return true;
    };

    readAhead(dataDir());
    MDatabase loaded;
    load(loaded);
    ASSERT_TRUE(expectTheWalks(loaded, "loaded"));
    int genres = 0, artists = 0, albums = 0, songs = 0;
    ASSERT_TRUE(loaded.filedCounts(genres, artists, albums, songs));
    EXPECT_EQ(genres, 4);  // three and " unknown"
    EXPECT_EQ(songs, 40);
    ASSERT_EQ(loaded.addSong(song("Genre 1", "Artist 2", "Album 3", "New", "/m/new.ogg")), 1);
    ASSERT_EQ(loaded.addSong(song("Other", "Someone", "Else", "New", "/m/other.ogg")), 1);
    expectTheWalks(loaded, "songs added");  // when they still vouch for the tree

    MDatabase notAhead;
    load(notAhead);
    EXPECT_FALSE(notAhead.filedCounts(genres, artists, albums, songs));
}
