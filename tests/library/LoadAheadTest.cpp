// The library's files read ahead at the start: the load takes them only while they are what
// is on disk, and judges them as it judges files it reads itself.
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

// Every damage a load refuses is refused the same when the files were read ahead: the box,
// and the library empty.
TEST_F(LoadAheadTest, DamagedFilesReadAheadAreRefusedWithTheLoadsMessages) {
    db.addSong(song("G", "A", "B", "T", "/m/1.ogg"));
    db.addSong(song("G", "A", "B", "U", "/m/2.ogg"));
    ASSERT_EQ(db.write(), 0);
    const std::string good = readData("Jukovant.jv");
    const std::string goodList = readData("Jukovant.jvfls");
    auto patched = [&](int at, int value) {
        std::string bytes = good;
        for (int i = 0; i < 4; ++i)
            bytes[static_cast<size_t>(at + i)] = static_cast<char>((value >> (8 * i)) & 0xFF);
        return bytes;
    };
    const int first = 100;
    struct Damage {
        const char* name;
        std::string jv;
        std::string list;
        const char* message;
    };
    const char* corrupted = "Jukovant database corrupted.\r\nPerform a Complete Rebuild.";
    const char* mismatch = "Database corrupted.\r\nYou must perform a Complete Rebuild.";
    const Damage damages[] = {
        {"version 5", patched(12, 5), goodList,
         "The Jukovant database appears to be an\r\nolder incompatible version.\r\nYou must do a "
         "Complete Rebuild."},
        {"a list in a circle", patched(first + 8, first), goodList, corrupted},
        {"last record cut short", good.substr(0, good.size() - 3), goodList, corrupted},
        {"song count 10 beside 2 files", patched(4, 10), goodList, mismatch},
        {"file list not an archive", good, std::string("\x05\x00\x01", 3), mismatch},
    };
    for (const Damage& d : damages) {
        prompter_.clear();
        TempDir::write(dataFile("Jukovant.jv"), d.jv);
        TempDir::write(dataFile("Jukovant.jvfls"), d.list);
        readAhead(dataDir());
        MDatabase loaded;
        load(loaded);
        ASSERT_EQ(prompter_.count(), 1u) << d.name;
        EXPECT_EQ(prompter_.last().text, d.message) << d.name;
        EXPECT_EQ(loaded.songCount, 0) << d.name;
        EXPECT_EQ(loaded.files.getSize(), 0) << d.name;
        EXPECT_EQ(loaded.genres().count(), 0) << d.name;
    }
}
