// A rebuild reads tags on several threads: the library it saves must not depend on how many.
#include <gtest/gtest.h>

#include <fstream>
#include <string>
#include <vector>

#include "library/MusicLib.h"
#include "tests/library/LibraryFixture.h"
#include "tests/library/ScanRun.h"
#include "tests/support/Process.h"

namespace {

class ParallelScanTest : public LibraryFixture {
protected:
    static bool haveGenerator() {
        return access("/usr/bin/ffmpeg", X_OK) == 0 && access("/usr/bin/python3", X_OK) == 0;
    }
    CString music() const { return root_.path() + "/music"; }

    // Scans the generated music (or the folders given) into the data folder name with
    // threads readers; the files of the database, joined.
    std::string scanInto(const char* name, int threads, int addOnly,
                         std::vector<CString> musicFolders = {}) {
        const CString data = root_.path() + "/" + name;
        std::filesystem::create_directories(data.str());
        mdb::MusicLib lib;
        lib.setDbLocation(data);
        lib.library().clear(TRUE);
        lib.scanOptions().threads = threads;
        CStringArray folders;
        if (musicFolders.empty())
            musicFolders.push_back(music());
        for (const CString& folder : musicFolders) folders.Add(folder);
        CStringArray exclusions;
        exclusions.Add(music() + "/Excluded");
        scanSummary(lib, folders, exclusions,
                    addOnly ? mdb::ScanKind::kAddMusic : mdb::ScanKind::kCompleteRebuild);
        EXPECT_FALSE(lib.lastSaveFailed());
        std::string all;
        for (const char* file : {"/Jukovant.jv", "/Jukovant.jvfls", "/Jukovant.jvtgs"}) {
            const std::string bytes = TempDir::read(data + file);
            EXPECT_GT(bytes.size(), 100u) << name << file;
            all += bytes;
        }
        return all;
    }
};

}  // namespace

TEST_F(ParallelScanTest, EveryNumberOfThreadsSavesTheSameLibrary) {
    if (!haveGenerator())
        GTEST_SKIP() << "ffmpeg or python3 is missing";
    // Four formats, non-ASCII names, files without tags and with broken ones, an excluded
    // folder.
    const ProcessResult made = runProcess(
        {"/usr/bin/python3", JV_SOURCE_DIR "/scripts/make-library.py", "160", music().str()});
    ASSERT_EQ(made.status, 0) << made.err;

    const std::string one = scanInto("one", 1, 0);
    // More threads than files per thread's share, and more than a small machine's cores.
    EXPECT_TRUE(one == scanInto("eight", 8, 0)) << "8 threads";
    EXPECT_TRUE(one == scanInto("cores", 0, 0)) << "one thread per core";
    // Add music into an empty library files every song by walking the lists, as the library
    // did before rebuilds filed through a map.
    EXPECT_TRUE(one == scanInto("added", 3, 1)) << "Add music";
}

// A rebuild hands the files to the readers as the walk finds them, which is path order only
// because a folder's entries are walked as if a subfolder's name ended in '/': "Album 2/" and
// "Album.mp3" sort before "Album/", though "Album" is their prefix. The songs are filed in
// the order they come, so any slip shows in the saved bytes. Add music walks first and sorts,
// and so does a rebuild whose music folders are not listed in path order.
TEST_F(ParallelScanTest, FilesComeInPathOrderWhateverTheWalk) {
    // Files without a tag are filed by their paths, which keeps the fixture small.
    const char* const files[] = {"a/Album/01.mp3",   "a/Album 2/01.mp3", "a/Album-x/01.mp3",
                                 "a/Album!/b/1.ogg", "a/Album.mp3",      "a/Alb.mp3",
                                 "a/Album/x/02.mp3", "a/Album/x 1.flac", "b/x.mp3",
                                 "b/x/y.mp3",        "b/x y/z.mp3",      "b/x0.mp3"};
    for (const char* file : files) {
        const std::filesystem::path path = music().str() + "/" + file;
        std::filesystem::create_directories(path.parent_path());
        std::ofstream(path) << "no tag";
    }
    const CString a = music() + "/a";
    const CString b = music() + "/b";
    const std::string rebuilt = scanInto("rebuilt", 3, 0, {a, b});
    EXPECT_TRUE(rebuilt == scanInto("one thread", 1, 0, {a, b})) << "one thread";
    EXPECT_TRUE(rebuilt == scanInto("added", 3, 1, {a, b})) << "Add music";
    EXPECT_TRUE(rebuilt == scanInto("out of order", 3, 0, {b, a})) << "folders out of order";
}
