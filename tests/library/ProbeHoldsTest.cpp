// What a hostile user can do to the library files and the playlists, and what must hold after
// it: a save killed at any moment leaves the whole old or the whole new library, and damaged
// library files or playlists load to a clear result without a crash.
#include <gtest/gtest.h>
#include <poll.h>
#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <csignal>
#include <filesystem>
#include <functional>
#include <string>
#include <vector>

#include "JVTag/JVTag.h"
#include "library/DataFolderLeftovers.h"
#include "library/MDatabase.h"
#include "library/MusicLib.h"
#include "player/commands/ScanCommand.h"
#include "tests/library/LibraryFixture.h"
#include "tests/support/FileSizeLimit.h"
#include "util/String.h"
#include "util/WindowlessProgressDialog.h"

namespace {

namespace fs = std::filesystem;
using Labels = std::vector<std::string>;

// The titles a generated library of count songs holds, in sorted order.
Labels titlesOf(char prefix, int count) {
    Labels out;
    for (int i = 0; i < count; ++i) {
        CString title;
        title.Format("%c%04d", prefix, i);
        out.push_back(title.str());
    }
    return out;
}

// Waits up to 60 s for a byte on fd; false when none came.
bool readByte(int fd) {
    pollfd p{fd, POLLIN, 0};
    if (poll(&p, 1, 60000) != 1)
        return false;
    char c = 0;
    return read(fd, &c, 1) == 1;
}

class ProbeHoldsTest : public LibraryFixture {
protected:
    // A generated library of count songs whose titles all start with prefix.
    static void fill(MDatabase& db, char prefix, int count) {
        for (int i = 0; i < count; ++i) {
            CString title;
            title.Format("%c%04d", prefix, i);
            CString file;
            file.Format("/m/%c/%04d with a name long enough to give the save some work.ogg", prefix,
                        i);
            db.addSong(song("G", "A", "B", title, file));
        }
    }
};

}  // namespace

// A child saves two different libraries in turn, without end, and is killed with SIGKILL at
// a point that moves from round to round. Whatever the moment, the next load finds one whole
// library: never a mix, never an empty one, never a box about damage.
TEST_F(ProbeHoldsTest, ASaveKilledAtAnyMomentLeavesTheWholeOldOrTheWholeNewLibrary) {
    constexpr int kOld = 150;
    constexpr int kNew = 420;
    constexpr int kRounds = 30;
    const Labels oldTitles = titlesOf('O', kOld);
    const Labels newTitles = titlesOf('N', kNew);
    for (int round = 0; round < kRounds; ++round) {
        SCOPED_TRACE("round " + std::to_string(round));
        int ack[2];
        ASSERT_EQ(pipe(ack), 0);
        const pid_t child = fork();
        ASSERT_GE(child, 0);
        if (child == 0) {
            close(ack[0]);
            MDatabase older;
            older.setDir(dataDir());
            fill(older, 'O', kOld);
            MDatabase newer;
            newer.setDir(dataDir());
            fill(newer, 'N', kNew);
            for (;;) {
                for (MDatabase* db : {&older, &newer}) {
                    db->dirty = 1;
                    if (db->write() != 0)
                        _exit(3);
                    if (write(ack[1], "s", 1) != 1)
                        _exit(4);
                }
            }
        }
        close(ack[1]);
        // Two saves finish, and the time between their ends is the length of one save. The
        // kill then lands round/kRounds of the way into the next one, so that the kills fall
        // in ever other parts of the save. The check below holds for any moment: the timing
        // only spreads the kills.
        using Clock = std::chrono::steady_clock;
        bool saved = readByte(ack[0]);
        const Clock::time_point first = Clock::now();
        saved = saved && readByte(ack[0]);
        const Clock::time_point second = Clock::now();
        const Clock::time_point until = second + (second - first) * round / kRounds;
        while (Clock::now() < until) {
        }
        kill(child, SIGKILL);
        int status = 0;
        waitpid(child, &status, 0);
        close(ack[0]);
        ASSERT_TRUE(saved) << "the child saved nothing";
        ASSERT_TRUE(WIFSIGNALED(status)) << "the child ended on its own: " << status;

        prompter_.clear();
        MDatabase loaded;
        loaded.setDir(dataDir());
        loaded.read();
        EXPECT_EQ(prompter_.count(), 0u) << (prompter_.count() ? prompter_.last().text.str() : "");
        ASSERT_TRUE(loaded.songCount == kOld || loaded.songCount == kNew) << loaded.songCount;
        EXPECT_EQ(loaded.files.getSize(), loaded.songCount);
        Labels titles = labels(loaded.titles("G", "A", "B"));
        std::sort(titles.begin(), titles.end());
        EXPECT_EQ(titles, loaded.songCount == kOld ? oldTitles : newTitles);
        // The load removed the temporaries of the three files; the journal's own temporary,
        // left when the kill came while it was written, goes with the other leftovers of a
        // killed run. Then only the three files remain.
        DataFolderLeftovers::removeAll(dataDir());
        Labels names;
        for (const auto& entry : fs::directory_iterator(dataDir().str()))
            names.push_back(entry.path().filename().string());
        std::sort(names.begin(), names.end());
        EXPECT_EQ(names, (Labels{"Jukovant.jv", "Jukovant.jvfls", "Jukovant.jvtgs"}));
    }
}

// Damaged library files of every kind: the load returns, and either the whole library is
// there or it is empty and one box says so; a save afterwards gives a set that loads silently.
TEST_F(ProbeHoldsTest, DamagedLibraryFilesLoadToAWholeOrAnEmptyLibrary) {
    MDatabase db;
    db.setDir(dataDir());
    fill(db, 'T', 3);
    ASSERT_EQ(db.write(), 0);
    db.dirty = 0;
    const std::string jv = readData("Jukovant.jv");
    const std::string list = readData("Jukovant.jvfls");
    const std::string tags = readData("Jukovant.jvtgs");
    std::string random(4096, '\0');
    unsigned seed = 12345;
    for (char& c : random) {
        seed = seed * 1103515245u + 12345u;
        c = static_cast<char>(seed >> 16);
    }
    std::string wrongMagic = jv;
    wrongMagic.replace(0, 4, "JUNK");
    std::string countsDisagree = list;
    countsDisagree[0] = '\x7F';
    struct Case {
        const char* name;
        std::function<void()> damage;
    };
    const Case cases[] = {
        {"store truncated to half",
         [&] { TempDir::write(dataFile("Jukovant.jv"), jv.substr(0, jv.size() / 2)); }},
        {"store of random bytes", [&] { TempDir::write(dataFile("Jukovant.jv"), random); }},
        {"store with a wrong head", [&] { TempDir::write(dataFile("Jukovant.jv"), wrongMagic); }},
        {"file list of random bytes", [&] { TempDir::write(dataFile("Jukovant.jvfls"), random); }},
        {"file list truncated",
         [&] { TempDir::write(dataFile("Jukovant.jvfls"), list.substr(0, list.size() / 2)); }},
        {"file list count disagrees",
         [&] { TempDir::write(dataFile("Jukovant.jvfls"), countsDisagree); }},
        {"file list zero length", [&] { TempDir::write(dataFile("Jukovant.jvfls"), ""); }},
        {"file list missing", [&] { fs::remove(dataFile("Jukovant.jvfls").str()); }},
        {"tags missing", [&] { fs::remove(dataFile("Jukovant.jvtgs").str()); }},
        {"tags of random bytes", [&] { TempDir::write(dataFile("Jukovant.jvtgs"), random); }},
        {"tags zero length", [&] { TempDir::write(dataFile("Jukovant.jvtgs"), ""); }},
        {"store zero length", [&] { TempDir::write(dataFile("Jukovant.jv"), ""); }},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        fs::remove_all(dataDir().str());
        fs::create_directories(dataDir().str());
        TempDir::write(dataFile("Jukovant.jv"), jv);
        TempDir::write(dataFile("Jukovant.jvfls"), list);
        TempDir::write(dataFile("Jukovant.jvtgs"), tags);
        c.damage();
        prompter_.clear();
        MDatabase loaded;
        loaded.setDir(dataDir());
        loaded.read();
        EXPECT_EQ(loaded.files.getSize(), loaded.songCount);
        if (loaded.songCount == 0) {
            ASSERT_EQ(prompter_.count(), 1u);
            EXPECT_EQ(prompter_.last().caption, "Error");
        } else {
            EXPECT_EQ(loaded.songCount, 3);
            EXPECT_EQ(labels(loaded.titles("G", "A", "B")).size(), 3u);
        }
        loaded.dirty = 1;
        ASSERT_EQ(loaded.write(), 0);
        prompter_.clear();
        MDatabase again;
        again.setDir(dataDir());
        again.read();
        EXPECT_EQ(prompter_.count(), 0u) << (prompter_.count() ? prompter_.last().text.str() : "");
        EXPECT_EQ(again.songCount, loaded.songCount);
    }
}

// Bad playlist files load to a clear result: the songs they name that exist, no crash.
TEST_F(ProbeHoldsTest, BadPlaylistsLoadWhatTheyNameAndNothingElse) {
    setRegString("DbLocation", dataDir());
    mdb::MusicLib lib;
    lib.init(1);
    const CString music = root_.path() + "/music";
    fs::create_directories(music.str());
    std::vector<CString> paths;
    for (const char* name : {"one", "two"}) {
        paths.push_back(music + "/" + name + ".ogg");
        TempDir::write(paths.back(), "not audio");
        lib.library().addSong(song("G", "Art", "Alb", name, paths.back()));
    }
    std::string binary;
    for (int i = 0; i < 5000; ++i) binary += static_cast<char>((i * 131) & 0xFF);
    const struct {
        const char* name;
        std::string bytes;
        int songs;
    } cases[] = {
        {"Binary", binary, 0},
        {"OneMegabyteLine", std::string(1 << 20, 'z'), 0},
        {"OnlyComments", "#EXTM3U\n# one\r\n#EXTINF:1,two\n", 0},
        {"CarriageReturnsOnly", (paths[0] + "\r" + paths[1] + "\r").str(), 2},
        {"AFolder", (music + "\n" + music + "/\n" + paths[1]).str() + "\n", 1},
    };
    fs::create_directories((dataDir() + "/playlists").str());
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        TempDir::write(dataDir() + "/playlists/" + c.name + ".m3u", c.bytes);
        CString errors;
        const int before = lib.playlist().count;  // loading adds to the playlist
        EXPECT_GE(lib.loadPlaylist(c.name, errors), 0);
        EXPECT_EQ(lib.playlist().count - before, c.songs) << errors;
    }
    EXPECT_EQ(lib.library().songCount, 2);
    lib.library().dirty = 0;
}

// Odd names and tags through a Complete Rebuild: the scan ends, and the library and its title
// list hold every song once.
TEST_F(ProbeHoldsTest, OddNamesAndTagsAreScannedAndListed) {
    setRegString("DbLocation", dataDir());
    mdb::MusicLib lib;
    lib.init(0);
    const CString music = root_.path() + "/music";
    fs::create_directories(music.str());
    const std::string longName = std::string(251, 'n') + ".ogg";  // 255 bytes, the most allowed
    const struct {
        std::string name;
        std::string title;
    } entries[] = {
        {"newline\nin name.ogg", "plain one"},
        {"carriage\rreturn.ogg", "plain two"},
        {"bad \xFF\xFE utf8.ogg", "plain three"},
        {"\u202Eright to left\u200F.ogg", "plain four"},
        {longName, "plain five"},
        {"tag newline.ogg", "title\nwith a newline"},
        {"tag cr.ogg", "title\rwith a carriage return"},
        {"tag bad utf8.ogg", "title \xC3\x28 \xFF bytes"},
        {"tag rtl.ogg", "\u202B\u05E9\u05DC\u05D5\u05DD\u202C"},
        {"tag long.ogg", std::string(10000, 't')},
    };
    for (const auto& e : entries) {
        // Tagged under a short name first: a tag edit needs room for a temporary name beside
        // the file, which a 255-byte name does not leave.
        const CString staging = music + "/staging.ogg";
        fs::copy_file(fixture("untagged.ogg"), staging.str());
        JVTag tag(staging);
        tag.set("TCON", "G");
        tag.set("TPE1", "A");
        tag.set("TALB", "B");
        tag.set("TIT2", e.title.c_str());
        ASSERT_EQ(tag.write(), 1) << e.name;
        fs::rename(staging.str(), (music + "/" + e.name.c_str()).str());
    }
    // A folder that holds a link to itself and one to its parent.
    fs::create_directories((music + "/loop").str());
    fs::create_directory_symlink((music + "/loop").str(), (music + "/loop/self").str());
    fs::create_directory_symlink(music.str(), (music + "/loop/up").str());
    CStringArray folders;
    folders.Add(music);
    CStringArray exclusions;
    prompter_.addAnswer(1);
    ASSERT_EQ(ScanCommand(lib).run(folders, exclusions, mdb::ScanKind::kCompleteRebuild), 1);
    const int count = static_cast<int>(std::size(entries));
    EXPECT_EQ(lib.library().songCount, count);
    EXPECT_EQ(lib.library().files.getSize(), count);
    EXPECT_EQ(labels(lib.library().titles("G", "A", "B")).size(), static_cast<size_t>(count));
    for (const auto& e : entries) {
        const CString path = music + "/" + e.name.c_str();
        const SongPtr found = lib.library().songByFile(path);
        ASSERT_TRUE(found && !found->pairs().IsEmpty()) << e.name;
        EXPECT_EQ(found->get("FILE", FALSE), path);
    }
    // And the saved library loads back with them.
    mdb::MusicLib reloaded;
    reloaded.init(0);
    EXPECT_EQ(reloaded.library().songCount, count);
}

// A full disk while the music folder list is saved keeps the old list byte for byte. (The
// library, the playlists and the settings file have their own full-disk tests.) A file size
// limit stands for the full disk: writes past it fail as they would there.
TEST_F(ProbeHoldsTest, AFullDiskKeepsTheOldFolderListByteForByte) {
    const CString path = dataFile("folders");
    CStringArray folders;
    folders.Add("/music/one");
    ASSERT_TRUE(String::CStringArray2File(path, folders));
    const std::string before = readData("folders");
    for (int i = 0; i < 400; ++i)
        folders.Add("/music/a folder with a long name " + CString('f', 40));
    // A file size limit stands for the full disk: writes past it fail as on a full disk.
    BOOL saved{};
    {
        const FileSizeLimit full(4096);
        ASSERT_TRUE(full.set());
        saved = String::CStringArray2File(path, folders);
    }
    EXPECT_FALSE(saved);
    EXPECT_EQ(readData("folders"), before);
    Labels names;
    for (const auto& entry : fs::directory_iterator(dataDir().str()))
        names.push_back(entry.path().filename().string());
    EXPECT_EQ(names, Labels{"folders"});
}
