// The library's files replaced by FIFOs or folders: a load must neither wait for a writer nor
// read a device, and each file ends where a damaged one does.
#include <gtest/gtest.h>
#include <sys/stat.h>

#include <filesystem>
#include <functional>
#include <memory>
#include <string>

#include "library/MMemory.h"
#include "library/MusicLib.h"
#include "tests/library/LibraryFixture.h"
#include "tests/support/FifoGuard.h"

namespace {

class NonRegularFilesTest : public LibraryFixture {};

}  // namespace

TEST_F(NonRegularFilesTest, TheStoreRefusesAFifoAFolderAndADeviceAndSaysWhy) {
    const CString path = dataFile("Jukovant.jv");
    RefPtr<MMemory> store(new MMemory(path));
    ASSERT_GE(store->grow(200), 0);
    const std::string before(store->bytes());
    struct Case {
        const char* name;
        std::function<void()> make;
    };
    std::unique_ptr<FifoGuard> fifo;
    const Case cases[] = {
        {"fifo", [&] { fifo = std::make_unique<FifoGuard>(path.str()); }},
        {"folder", [&] { std::filesystem::create_directory(path.str()); }},
        {"device", [&] { std::filesystem::create_symlink("/dev/zero", path.str()); }},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        std::filesystem::remove(path.str());
        c.make();
        EXPECT_EQ(store->read(), -1);
        EXPECT_EQ(std::string(store->bytes()), before);
        EXPECT_TRUE(logHas("MMemory::read: open " + path.str() + ": not a regular file"))
            << logText();
        std::filesystem::remove(path.str());
    }
    ASSERT_TRUE(fifo);
    EXPECT_FALSE(fifo->rescued()) << "the store waited for a writer";
}

// Each of the three files a FIFO in turn, the others sound: the load ends with an empty
// library, as for a damaged file, and the log says which file was no regular file.
TEST_F(NonRegularFilesTest, ALibraryWithAFifoForAFileLoadsEmptyWithoutWaiting) {
    MDatabase db;
    db.setDir(dataDir());
    db.addSong(song("G", "A", "B", "T", "/m/1.ogg"));
    for (const char* file : {"Jukovant.jv", "Jukovant.jvfls", "Jukovant.jvtgs"}) {
        SCOPED_TRACE(file);
        ASSERT_EQ(db.write(), 0);
        std::filesystem::remove(dataFile(file).str());
        FifoGuard fifo(dataFile(file).str());
        ASSERT_TRUE(fifo.made());
        MDatabase loaded;
        loaded.setDir(dataDir());
        loaded.read();
        EXPECT_FALSE(fifo.rescued()) << "the load waited for a writer";
        EXPECT_EQ(loaded.songCount, 0);
        EXPECT_EQ(loaded.files.getSize(), 0);
        EXPECT_TRUE(logHas("open " + dataFile(file).str() + ": not a regular file")) << logText();
        std::filesystem::remove(dataFile(file).str());
    }
    db.dirty = 0;
}

TEST_F(NonRegularFilesTest, AFifoNamedLikeAPlaylistIsAPlaylistThatCannotBeRead) {
    setRegString("DbLocation", dataDir());
    mdb::MusicLib lib;
    lib.init(1);
    std::filesystem::create_directories((dataDir() + "/playlists").str());
    FifoGuard fifo((dataDir() + "/playlists/Radio.m3u").str());
    ASSERT_TRUE(fifo.made());
    CString errors;
    EXPECT_EQ(lib.loadPlaylist("Radio", errors), -1);
    EXPECT_FALSE(fifo.rescued()) << "the playlist waited for a writer";
    EXPECT_EQ(prompter_.last().caption, "alert");
    EXPECT_EQ(prompter_.last().text,
              "Unable to read playlist " + dataDir() + "/playlists/Radio.m3u");
    EXPECT_EQ(lib.playlist().count, 0);
}

// The start's own playlist ("Last") is only ever replaced by a rename: what else stands in its
// place is refused without a box and without waiting, with the reason for the log; a link is
// not followed even to a sound playlist. A missing one has no reason to tell.
TEST_F(NonRegularFilesTest, TheOwnPlaylistRefusesAnythingButItsOwnRegularFileQuietly) {
    setRegString("DbLocation", dataDir());
    mdb::MusicLib lib;
    lib.init(1);
    const CString folder = dataDir() + "/playlists";
    std::filesystem::create_directories(folder.str());
    const CString path = folder + "/Last.m3u";
    TempDir::write(folder + "/Mine.m3u", "/m/a.ogg\r\n");
    struct Case {
        const char* name;
        std::function<void()> make;
        const char* reason;
    };
    std::unique_ptr<FifoGuard> fifo;
    const Case cases[] = {
        {"missing", [] {}, ""},
        {"fifo", [&] { fifo = std::make_unique<FifoGuard>(path.str()); }, " is not a regular file"},
        {"folder", [&] { std::filesystem::create_directory(path.str()); },
         " is not a regular file"},
        {"device link", [&] { std::filesystem::create_symlink("/dev/zero", path.str()); },
         " is a symbolic link"},
        {"link to a playlist",
         [&] { std::filesystem::create_symlink((folder + "/Mine.m3u").str(), path.str()); },
         " is a symbolic link"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        std::filesystem::remove(path.str());
        c.make();
        CString errors;
        CString unreadable;
        EXPECT_EQ(lib.loadOwnPlaylist("Last", errors, unreadable), -1);
        EXPECT_EQ(unreadable, *c.reason ? path + c.reason : CString());
        EXPECT_EQ(errors, "");
        EXPECT_EQ(lib.playlist().count, 0);
        std::filesystem::remove(path.str());
    }
    EXPECT_EQ(prompter_.count(), 0u) << prompter_.last().text;
    ASSERT_TRUE(fifo);
    EXPECT_FALSE(fifo->rescued()) << "the playlist waited for a writer";
}
