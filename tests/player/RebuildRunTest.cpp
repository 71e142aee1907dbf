// `jukovant rebuild`, watched from outside: a generated music library in the four formats,
// rebuilt without a window, then loaded back and compared with what the generator made.
#include <gtest/gtest.h>
#include <unistd.h>

#include <filesystem>
#include <fstream>
#include <set>
#include <sstream>
#include <string>
#include <vector>

#include "JVTag/JVTag.h"
#include "library/MDatabase.h"
#include "tests/support/Process.h"
#include "tests/support/TempDir.h"
#include "util/RegistryKey.h"
#include "util/ScriptedPrompter.h"
#include "util/String.h"

namespace {

namespace fs = std::filesystem;
using Names = std::set<std::string>;

// Rows are built by position in manifest(), so the order of these members must stay that of the
// first seven columns of manifest.tsv.
struct ManifestRow {
    std::string path;  // full path
    std::string format;
    std::string state;  // tagged, untagged or broken
    std::string genre, artist, album, title;
};

// Cuts a line at each separator. An empty field between two separators is kept, but one after the
// last separator is dropped, as getline finds nothing more to read: "a\t\tb\t" gives "a", "" and
// "b".
std::vector<std::string> split(const std::string& line, char by) {
    std::vector<std::string> out;
    std::stringstream in(line);
    std::string part;
    while (std::getline(in, part, by)) out.push_back(part);
    return out;
}

class RebuildRunTest : public ::testing::Test {
protected:
    RebuildRunTest()
        : configEnv_("JUKOVANT_CONFIG_DIR", (root_.path() + "/config").c_str()),
          dataEnv_("XDG_DATA_HOME", (root_.path() + "/xdg").c_str()) {}

    // Looks for both programs at fixed paths, not along PATH; generate() starts python3 by the
    // same path.
    static bool haveGenerator() {
        return access("/usr/bin/ffmpeg", X_OK) == 0 && access("/usr/bin/python3", X_OK) == 0;
    }

    // Takes the arguments by value, so that the program can be put in front of them without
    // changing the caller's list.
    ProcessResult jukovant(std::vector<std::string> args) {
        args.insert(args.begin(), JUKOVANT_BINARY);
        return runProcess(args, root_.path().str());
    }
    // Makes the music and also fills the data folder, which is why the test that calls it writes
    // no list of music folders itself. The assertion ends only this helper, not the test that
    // called it.
    void generate(int count, const std::string& music, const std::string& data) {
        const ProcessResult r =
            runProcess({"/usr/bin/python3", JV_SOURCE_DIR "/scripts/make-library.py",
                        std::to_string(count), music, "--data", data});
        ASSERT_EQ(r.status, 0) << r.err;
    }
    // Reads back what the generator says it made. A manifest that cannot be opened gives no rows
    // rather than an error; the count of expected songs in the test catches that.
    std::vector<ManifestRow> manifest(const std::string& music) {
        std::vector<ManifestRow> rows;
        std::ifstream in(music + "/manifest.tsv");
        std::string line;
        while (std::getline(in, line)) {
            const auto f = split(line, '\t');
            // The seventh field is read below, so a shorter line is passed over. That includes a
            // line whose seventh and last column is empty, since split() drops it.
            if (f.size() >= 7)
                rows.push_back({music + "/" + f[0], f[1], f[2], f[3], f[4], f[5], f[6]});
        }
        return rows;
    }
    // An empty vector writes a list without entries, which is how a test states that nothing is
    // excluded.
    static void writeList(const std::string& path, const std::vector<std::string>& items) {
        CStringArray list;
        for (const auto& item : items) list.Add(item.c_str());
        ASSERT_TRUE(String::CStringArray2File(path.c_str(), list));
    }
    // Collects the labels as a set, so the order of the list does not matter in the comparison.
    // The " all" row stands for no single genre, artist or album and has no match in the manifest,
    // so it is left out.
    static Names labelSet(const MList& list) {
        Names out;
        for (MListIter it(list); it.more();) {
            const std::string label(it.next().labelView());
            if (label != " all")
                out.insert(label);
        }
        return out;
    }
    static CString dbLocation() {
        RegistryKey key(HKEY_LOCAL_MACHINE, "Software\\Jukovant", FALSE);
        return key.readCString("DbLocation", "<none>");
    }

    // Declared before the two environment settings because members are initialized in this order
    // and both values are built from its path.
    TempDir root_;
    ScopedEnv configEnv_;
    ScopedEnv dataEnv_;
};

}  // namespace

TEST_F(RebuildRunTest, RebuildsAGeneratedLibraryOfTheFourFormats) {
    if (!haveGenerator())
        GTEST_SKIP() << "ffmpeg and python3 make the library";
    const std::string music = root_.path().str() + "/music";
    const std::string data = root_.path().str() + "/data";
    generate(60, music, data);
    const ProcessResult first = jukovant({"rebuild"});  // creates the settings, DbLocation
    ASSERT_EQ(first.status, 0) << first.err;
    const CString kept = dbLocation();

    // The folder given here is not the stored one, so a run that failed to restore the setting
    // would show in the comparison below.
    const ProcessResult r = jukovant({"rebuild", "dir=" + data});
    ASSERT_EQ(r.status, 0) << r.err;
    EXPECT_EQ(dbLocation(), kept);  // the data folder in force is set back

    const std::string log = TempDir::read((data + "/Jukovant.RebuildDb.log").c_str());
    // Each text is looked for anywhere in the log; their order is not checked. "Rebuild " with its
    // blank is a line of its own to find: "RebuildOnly: " does not match it.
    for (const std::string& expected :
         {std::string("Jukovant version: 2.0.2 2007-01-16 22:50:18\r\n"),
          std::string(JUKOVANT_BINARY) + " rebuild dir=" + data + "\r\n",
          "RebuildOnly: " + data + "\r\n", "excluded " + music + "/Excluded\r\n",
          std::string("Rebuild "),
          std::string("Searched for audio files - complete database build.\r\n"),
          std::string("RebuildOnly completed\r\n")}) {
        EXPECT_NE(log.find(expected), std::string::npos) << expected;
    }
    // A normal start logs this word at its end; a rebuild must not.
    EXPECT_EQ(log.find("shutdown"), std::string::npos);
    for (const char* name :
         {"Jukovant.jv", "Jukovant.jvfls", "Jukovant.jvtgs", "Jukovant.jvlastsearch"})
        EXPECT_TRUE(fs::exists(data + "/" + name)) << name;

    // Load the library back and compare it with what the generator made. Formats whose tag
    // handler this build lacks are not collected at all.
    ScriptedPrompter prompter;
    // Set before the library is read, so that a question asked while loading is counted instead of
    // waiting for an answer.
    ScopedPrompter scope(prompter);
    MDatabase db;
    db.setDir(data.c_str());
    db.read();
    ASSERT_EQ(prompter.count(), 0u);
    int expectedSongs = 0;
    Names genres, artists, albums;
    bool anyUnknown = false;
    for (const ManifestRow& row : manifest(music)) {
        // Decides what is expected of the row: a file with a handler must be in the library, one
        // without must be absent, and then it counts for none of the totals below.
        const bool handled = JVTag::getHandler(row.path.c_str()) != nullptr;
        int index = 0;
        EXPECT_EQ(db.files.find(row.path.c_str(), index), handled ? 1 : 0) << row.path;
        if (!handled)
            continue;
        ++expectedSongs;
        const SongPtr song = db.songByFile(row.path.c_str());
        if (row.state == "tagged") {
            EXPECT_EQ(song->get("TCON", TRUE), row.genre.c_str()) << row.path;
            EXPECT_EQ(song->get("TPE1", TRUE), row.artist.c_str()) << row.path;
            EXPECT_EQ(song->get("TALB", TRUE), row.album.c_str()) << row.path;
            EXPECT_EQ(song->get("TIT2", TRUE), row.title.c_str()) << row.path;
            genres.insert(row.genre);
            artists.insert(row.artist);
            albums.insert(row.album);
        } else {
            // Untagged and broken files both come here: they are collected all the same, under "
            // unknown" with its leading blank.
            EXPECT_EQ(song->get("TCON", TRUE), " unknown") << row.path;
            anyUnknown = true;
        }
    }
    // One label per list, however many files lack tags, and none if all are tagged, since the sets
    // must match exactly.
    if (anyUnknown) {
        genres.insert(" unknown");
        artists.insert(" unknown");
        albums.insert(" unknown");
    }
    // With no rows or no handlers the comparisons below could agree on nothing at all, 0 songs
    // with 0.
    EXPECT_GT(expectedSongs, 0);
    // The loop looked up only files the manifest names; the total also catches songs that should
    // not be there.
    EXPECT_EQ(db.songCount, expectedSongs);
    EXPECT_EQ(labelSet(db.genres()), genres);
    EXPECT_EQ(labelSet(db.artists(" all")), artists);
    EXPECT_EQ(labelSet(db.albums(" all", " all")), albums);
}

TEST_F(RebuildRunTest, AnEmptyMusicFolderGivesTheEmptyLibrary) {
    const std::string data = root_.path().str() + "/data folder";  // a blank in the name
    fs::create_directories(data);
    fs::create_directories(root_.path().str() + "/empty music");
    writeList(data + "/Jukovant.jvdirs", {root_.path().str() + "/empty music"});
    writeList(data + "/Jukovant.jvexs", {});
    const ProcessResult r = jukovant({"rebuild", "dir=" + data});
    ASSERT_EQ(r.status, 0) << r.err;
    // The length 16 is needed because the literal holds zero bytes: without it the string would
    // end after the first four. With the 84 zeros the file is exactly 100 bytes.
    EXPECT_EQ(
        TempDir::read((data + "/Jukovant.jv").c_str()),
        std::string("\xFF\xFF\xFF\xFF\0\0\0\0\0\0\0\0\x06\0\0\0", 16) + std::string(84, '\0'));
    EXPECT_EQ(TempDir::read((data + "/Jukovant.jvfls").c_str()), std::string("\0\0", 2));
    EXPECT_EQ(TempDir::read((data + "/Jukovant.jvtgs").c_str()), std::string("\0\0", 2));
    // A folder that exists but holds no songs is a success and is saved, unlike a missing one,
    // which ends the run with status 1.
    const std::string log = TempDir::read((data + "/Jukovant.RebuildDb.log").c_str());
    EXPECT_NE(log.find("No new/modified files found."), std::string::npos);
}

TEST_F(RebuildRunTest, FailuresAreSaidOnStandardErrorAndTheStoredFolderStays) {
    const std::string data = root_.path().str() + "/data";
    fs::create_directories(data);
    writeList(data + "/Jukovant.jvdirs", {root_.path().str() + "/unmounted"});
    // This run creates the settings, so there is a stored folder to compare with after the
    // failures.
    const ProcessResult plain = jukovant({"rebuild"});
    ASSERT_EQ(plain.status, 0) << plain.err;
    const CString kept = dbLocation();
    // The music folder is missing as a whole: nothing saved, said on stderr.
    ProcessResult r = jukovant({"rebuild", "dir=" + data});
    EXPECT_EQ(r.status, 1);
    EXPECT_NE(r.err.find("no music folder was found"), std::string::npos) << r.err;
    EXPECT_FALSE(fs::exists(data + "/Jukovant.jv"));
    // A data folder that is not there: the log cannot be written either.
    r = jukovant({"rebuild", "dir=" + root_.path().str() + "/missing"});
    EXPECT_EQ(r.status, 1);
    EXPECT_NE(r.err.find("the library could not be saved in " + root_.path().str() + "/missing"),
              std::string::npos)
        << r.err;
    // Checked once after both failed runs, so neither may have left its own folder in the
    // settings.
    EXPECT_EQ(dbLocation(), kept);
}

// Without "rebuild" the run wants a window; with no display it logs its start and its end,
// says why it stops and never takes "dir=" as a data folder.
TEST_F(RebuildRunTest, ANormalStartWithoutADisplayLogsItsStartAndEnd) {
    // The place under XDG_DATA_HOME, as set by the fixture, where a run without a data folder of
    // its own writes its log.
    const std::string data = root_.path().str() + "/xdg/jukovant";
    fs::create_directories(data);
    ScopedEnv display("DISPLAY", nullptr);
    ScopedEnv wayland("WAYLAND_DISPLAY", nullptr);
    // Cleared along with the two displays, because a platform such as "offscreen" would let Qt
    // start without one.
    ScopedEnv platform("QT_QPA_PLATFORM", nullptr);
    const ProcessResult r = jukovant({"dir=/ignored"});
    EXPECT_EQ(r.status, 1);
    EXPECT_NE(r.err.find("no display"), std::string::npos) << r.err;
    const std::string log = TempDir::read((data + "/Jukovant.log").c_str());
    EXPECT_NE(log.find("Jukovant version: "), std::string::npos);
    // The argument is logged as part of the command line even though it has no effect as a folder.
    EXPECT_NE(log.find("dir=/ignored\r\n"), std::string::npos);
#ifdef JV_EXPECT_MIMALLOC
    // The allocator that keeps an evening's memory flat really serves the process.
    EXPECT_NE(log.find("Allocator: mimalloc "), std::string::npos) << log;
#endif
    EXPECT_NE(log.find("shutdown\r\n"), std::string::npos);
    EXPECT_FALSE(fs::exists("/ignored"));
}
