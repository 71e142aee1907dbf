// A rebuild reads tags on several threads: the library it saves must not depend on how many.
#include <gtest/gtest.h>

#include <string>

#include "library/MusicLib.h"
#include "tests/library/LibraryFixture.h"
#include "tests/support/Process.h"

namespace {

class ParallelScanTest : public LibraryFixture {
protected:
    static bool haveGenerator() {
        return access("/usr/bin/ffmpeg", X_OK) == 0 && access("/usr/bin/python3", X_OK) == 0;
    }
    CString music() const { return root_.path() + "/music"; }

    // Scans the generated music into the data folder name with threads readers; the files
    // of the database, joined.
    std::string scanInto(const char* name, int threads, int addOnly) {
        const CString data = root_.path() + "/" + name;
        std::filesystem::create_directories(data.str());
        mdb::MusicLib lib;
        lib.setDbLocation(data);
        lib.library.clear(TRUE);
        lib.scanThreads = threads;
        CStringArray folders;
        folders.Add(music());
        CStringArray exclusions;
        exclusions.Add(music() + "/Excluded");
        lib.scanDirectories(folders, exclusions, nullptr, 0, addOnly);
        EXPECT_EQ(lib.lastSaveFailed, 0);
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
