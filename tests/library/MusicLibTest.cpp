// The music library object: data folder, loading and saving, the search views, maintenance.
#include <gtest/gtest.h>

#include <filesystem>
#include <iterator>

#include "library/MusicLib.h"
#include "library/PicCache.h"
#include "platform/AtomicFile.h"
#include "platform/Registry.h"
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
            lib.library().addSong(song(genre, artist, album, title, file));
        }
    }
};

}  // namespace

TEST_F(MusicLibTest, TheDataFolderComesFromTheRegistryAndIsWrittenBack) {
    mdb::MusicLib lib;
    EXPECT_EQ(lib.audioExtensions().GetCount() >= 2, true);  // at least ogg and flac
    lib.readDbLocation();
    EXPECT_EQ(lib.getDbLocation(), dataDir());
    EXPECT_EQ(lib.library().store->getPath(), dataFile("Jukovant.jv"));
    lib.setDbLocation(root_.path());
    EXPECT_EQ(regString("DbLocation"), root_.path());
    EXPECT_TRUE(logHas("setDbLocation: " + root_.path().str()));
    // The folder the store holds already leaves the settings file as it is: each write
    // replaces the file and waits for the disk.
    static int writes = 0;
    writes = 0;
    const platform::RegistryWriter before =
        platform::setRegistryWriter([](const char* path, std::string_view bytes, CString* error) {
            ++writes;
            return platform::writeFileAtomically(path, bytes, error);
        });
    lib.readDbLocation();
    lib.setDbLocation(root_.path());
    EXPECT_EQ(writes, 0);
    lib.setDbLocation(dataDir());
    EXPECT_EQ(writes, 1);
    EXPECT_EQ(regString("DbLocation"), dataDir());
    platform::setRegistryWriter(before);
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
    EXPECT_EQ(lib.library().songCount, 0);
    EXPECT_EQ(regString("DbLocation"), dataDir());
    lib.init(0);
    EXPECT_EQ(lib.library().songCount, 4);
    EXPECT_EQ(lib.getStatistics(), "3 Genres, 4 Artists, 4 Albums, 4 Songs");
    EXPECT_EQ(lib.songTotal(), 4);
    EXPECT_EQ(lib.checkReReadDb(), 0);
    lib.writeDb();
    EXPECT_EQ(lib.checkReReadDb(), 1);
}

TEST_F(MusicLibTest, StatisticsOfAnEmptyLibraryAddNothingToIt) {
    mdb::MusicLib lib;
    lib.init(0);
    // The count of a library that is gone (never saved: the one on disk is empty) is not kept.
    fill(lib, 7);
    lib.countStatistics();
    ASSERT_EQ(lib.songTotal(), 7);
    lib.init(0);
    EXPECT_EQ(lib.getStatistics(), "0 Genres, 0 Artists, 0 Albums, 0 Songs");
    EXPECT_EQ(lib.songTotal(), 0);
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
    const int used = lib.library().store->getUsed();
    EXPECT_EQ(lib.garbageCollect(nullptr, 0), 0);
    EXPECT_TRUE(logHas("garbageCollect not done"));
    EXPECT_EQ(lib.library().store->getUsed(), used);

    lib.removeSongFromDb("/m/01427.ogg");
    ASSERT_EQ(lib.garbageCollect(nullptr, 0), 1);
    EXPECT_TRUE(logHas("garbageCollect being done"));
    EXPECT_EQ(lib.library().deletedSongs, 0);
    EXPECT_EQ(lib.library().songCount, 72);
    EXPECT_LT(lib.library().store->getUsed(), used / 10);
    // The compacted library was saved; a reload shows the same lists.
    mdb::MusicLib reloaded;
    reloaded.init(0);
    EXPECT_EQ(prompter_.count(), 0u);
    EXPECT_EQ(reloaded.library().songCount, 72);
    EXPECT_EQ(reloaded.library().deletedSongs, 0);
    EXPECT_EQ(reloaded.getStatistics(), lib.countStatistics());
    EXPECT_EQ(files(reloaded.library().titles("G0", "A3", "B3")).size(),
              files(lib.library().titles("G0", "A3", "B3")).size());
    // Forced, it runs with nothing removed as well.
    EXPECT_EQ(lib.garbageCollect(nullptr, 1), 1);
}

TEST_F(MusicLibTest, ASearchNarrowsTheViewButNeverWhatIsSaved) {
    {
        mdb::MusicLib lib;
        lib.init(0);
        fill(lib, 10);
        lib.library().addSong(song("Pop", "Beat Band", "Hits", "Beat It", "/m/beat.ogg"));
        lib.writeDb();
        lib.SearchSetup();
        EXPECT_EQ(lib.Search("beat"), 1);
        EXPECT_EQ(lib.library().songCount, 1);
        EXPECT_EQ(lib.library().files.getSize(), 11);  // the file list is never narrowed
        // A change made during the search goes to the whole library...
        lib.addSongToDb(nullptr, song("Pop", "New", "Album", "Fresh", "/m/fresh.ogg"),
                        "/m/fresh.ogg");
        EXPECT_EQ(lib.library().songCount, 1);
        lib.SearchClear();
        EXPECT_EQ(lib.library().songCount, 12);
        // ...and one made after clearing is kept when the search ends.
        lib.removeSongFromDb("/m/00001.ogg");
        EXPECT_EQ(lib.Search("fresh"), 1);
        // Destroyed with unsaved changes while narrowed: the whole library is saved.
    }
    EXPECT_EQ(prompter_.count(), 0u);
    mdb::MusicLib lib;
    lib.init(0);
    EXPECT_EQ(prompter_.count(), 0u);
    EXPECT_EQ(lib.library().songCount, 11);
    EXPECT_EQ(lib.library().files.getSize(), 11);
    lib.SearchSetup();
    lib.SearchCancel();
    EXPECT_EQ(lib.library().songCount, 11);
    // Cancelling without a search keeps the library.
    lib.SearchCancel();
    EXPECT_EQ(lib.library().songCount, 11);
}

TEST_F(MusicLibTest, SearchWordsNarrowInTurn) {
    mdb::MusicLib lib;
    lib.init(0);
    lib.library().addSong(song("Pop", "Beat Band", "Hits", "Beat It", "/m/1.ogg"));
    lib.library().addSong(song("Pop", "BEAT", "Other", "Slow", "/m/2.ogg"));
    lib.library().addSong(song("Rock", "X", "Y", "Beat goes on", "/m/3.ogg", "", "beat"));
    lib.SearchSetup();
    EXPECT_EQ(lib.Search("beat  pop"), 2);
    EXPECT_EQ(lib.Search("slow"), 1);
    EXPECT_EQ(lib.Search("nothing"), 0);  // keeps what the words before it left
    EXPECT_EQ(lib.library().songCount, 1);
    lib.SearchClear();
    EXPECT_EQ(lib.Search("rock"), 1);
}

// A search over the whole library looks past what an earlier search showed; words that every
// song holds show the library itself rather than a copy filed again.
TEST_F(MusicLibTest, SearchesOfTheWholeLibraryAndWordsInEverySong) {
    mdb::MusicLib lib;
    lib.init(0);
    lib.library().addSong(song("Pop", "Beat Band", "Hits", "Beat It", "/m/1.ogg"));
    lib.library().addSong(song("Pop", "Slow Band", "Other", "Slow", "/m/2.ogg"));
    lib.library().addSong(song("Rock", "X", "Y", "Beat goes on", "/m/3.ogg"));
    const RefPtr<MMemory> whole = lib.library().store;
    lib.SearchSetup();
    mdb::MusicLib::Found found = lib.findInWholeLibrary("slow");
    EXPECT_EQ(lib.showFound(found), 1);
    found = lib.findInWholeLibrary("beat");
    EXPECT_EQ(lib.showFound(found), 2) << "not only inside the last result";
    EXPECT_EQ(lib.library().songCount, 2);

    struct Case {
        const char* text;
        int found;
        bool everySong;
    } cases[] = {{"o", 3, true}, {"O P", 2, false}, {"b", 3, true}, {"band", 2, false}};
    for (const Case& c : cases) {
        found = lib.findInWholeLibrary(c.text);
        EXPECT_EQ(found.everySongOf != nullptr, c.everySong) << c.text;
        EXPECT_EQ(lib.showFound(found), c.found) << c.text;
        EXPECT_EQ(lib.library().songCount, c.found) << c.text;
        if (c.everySong) {
            EXPECT_EQ(lib.library().store.get(), whole.get())
                << c.text << ": not the library itself";
        }
    }
    lib.SearchCancel();
    EXPECT_EQ(lib.library().songCount, 3);
    lib.library().dirty = 0;
}

namespace {

// The program's current folder for a scope.
class ScopedCurrentFolder {
public:
    explicit ScopedCurrentFolder(const CString& folder) : old_(std::filesystem::current_path()) {
        std::filesystem::current_path(folder.str());
    }
    ScopedCurrentFolder(const ScopedCurrentFolder&) = delete;
    ScopedCurrentFolder& operator=(const ScopedCurrentFolder&) = delete;
    ~ScopedCurrentFolder() { std::filesystem::current_path(old_); }

private:
    std::filesystem::path old_;
};

}  // namespace

// A DbLocation that is relative, missing or no folder is never used, nor made: the run keeps
// its library in this system's data folder, says so once, and the setting stays as it was.
TEST_F(MusicLibTest, AnUnusableDataFolderGivesABoxAndTheSystemsDataFolder) {
    namespace fs = std::filesystem;
    const CString fallback = root_.path() + "/xdg-data/jukovant";
    // Without a value this system's data folder is made and used without a word.
    setRegString("DbLocation", "");
    {
        mdb::MusicLib lib;
        lib.init(0);
        EXPECT_EQ(lib.getDbLocation(), fallback);
        EXPECT_TRUE(fs::is_directory(fallback.str()));
        EXPECT_EQ(prompter_.count(), 0u);
    }
    TempDir current;
    fs::create_directories((current.path() + "/lib").str());
    ScopedCurrentFolder here(current.path());
    TempDir::write(root_.path() + "/a file", "not a folder");
    struct Case {
        CString value;
        const char* problem;
    };
    const Case cases[] = {{"lib", "is not a full path"},
                          {"./lib", "is not a full path"},
                          {root_.path() + "/gone/data", "does not exist"},
                          {root_.path() + "/a file", "is not a folder"},
                          {"/etc/passwd", "is not a folder"}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.value.str());
        setRegString("DbLocation", c.value);
        prompter_.clear();
        mdb::MusicLib lib;
        lib.init(0);
        lib.readDbLocation();  // told once per value, not at every look
        EXPECT_EQ(lib.getDbLocation(), fallback);
        EXPECT_EQ(lib.library().store->getPath(), fallback + "/Jukovant.jv");
        ASSERT_EQ(prompter_.count(), 1u);
        EXPECT_EQ(prompter_.last().caption, "Warning");
        EXPECT_EQ(prompter_.last().text, "The library's data folder \"" + c.value + "\" " +
                                             c.problem + ".\r\nJukovant uses " + fallback +
                                             " for this run.\r\nChoose the data folder in the "
                                             "settings.");
        EXPECT_EQ(regString("DbLocation"), c.value);
        lib.library().addSong(song("G", "A", "B", "T", "/m/t.ogg"));
        lib.writeDb();
        EXPECT_FALSE(lib.lastSaveFailed());
        EXPECT_TRUE(fs::exists((fallback + "/Jukovant.jv").str()));
    }
    // Nothing was made in the current folder, nor the missing folder.
    EXPECT_TRUE(fs::is_empty((current.path() + "/lib").str()));
    EXPECT_EQ(std::distance(fs::directory_iterator(current.path().str()), fs::directory_iterator()),
              1);
    EXPECT_FALSE(fs::exists((root_.path() + "/gone").str()));

    // This system's data folder itself unusable: said, and used all the same.
    fs::remove_all(fallback.str());
    TempDir::write(fallback, "a file");
    setRegString("DbLocation", "");
    prompter_.clear();
    mdb::MusicLib lib;
    lib.readDbLocation();
    EXPECT_EQ(lib.getDbLocation(), fallback);
    ASSERT_EQ(prompter_.count(), 1u);
    EXPECT_EQ(prompter_.last().text, "The library's data folder \"" + fallback +
                                         "\" is not a folder.\r\nThe library cannot be kept "
                                         "there.\r\nChoose the data folder in the settings.");
}
