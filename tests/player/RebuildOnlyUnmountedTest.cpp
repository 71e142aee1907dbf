// `jukovant rebuild` after a music disk went away, with a folder it cannot read, and after a
// killed run, watched from outside: the songs of a music folder that is now an empty mount
// point or cannot be read stay, and the leftovers of the killed run are gone.
#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cstdlib>
#include <filesystem>
#include <string>
#include <vector>

#include "library/MDatabase.h"
#include "tests/support/Process.h"
#include "tests/support/TempDir.h"
#include "util/String.h"

namespace {

namespace fs = std::filesystem;

class RebuildOnlyUnmountedTest : public ::testing::Test {
protected:
    RebuildOnlyUnmountedTest()
        : configEnv_("JUKOVANT_CONFIG_DIR", (root_.path() + "/config").c_str()),
          dataEnv_("XDG_DATA_HOME", (root_.path() + "/xdg").c_str()) {
        fs::create_directories(data());
        fs::create_directories(disk());
        fs::create_directories(home());
        for (const std::string& folder : {disk(), home()}) {
            fs::copy_file(std::string(std::getenv("JV_TEST_DATA")) + "/audio/untagged.ogg",
                          folder + "/song.ogg");
        }
    }

    std::string data() const { return root_.path().str() + "/data"; }
    std::string disk() const { return root_.path().str() + "/disk"; }
    std::string home() const { return root_.path().str() + "/home music"; }
    std::string dataFile(const char* name) const { return data() + "/" + name; }

    // The run as the user of asUser, the list of music folders written for it (its own, so
    // that it may read it, unless listOwner says whose it is).
    // The list written with the owner given (when the run is another user's) or the mode given
    // (when it is not negative), then the rebuild.
    ProcessResult rebuild(const std::vector<std::string>& folders,
                          const std::vector<std::string>& asUser = {}, uid_t listOwner = 65534,
                          int listMode = -1) {
        CStringArray list;
        for (const auto& folder : folders) list.Add(folder.c_str());
        EXPECT_TRUE(String::CStringArray2File(dataFile("Jukovant.jvdirs").c_str(), list));
        if (!asUser.empty()) {
            EXPECT_EQ(lchown(dataFile("Jukovant.jvdirs").c_str(), listOwner, listOwner), 0);
        }
        if (listMode >= 0) {
            EXPECT_EQ(chmod(dataFile("Jukovant.jvdirs").c_str(), listMode), 0);
        }
        std::vector<std::string> args = asUser;
        for (const std::string& arg :
             {std::string(JUKOVANT_BINARY), std::string("rebuild"), "dir=" + data()})
            args.push_back(arg);
        return runProcess(args, root_.path().str());
    }
    std::vector<std::string> files() {
        MDatabase db;
        db.setDir(data().c_str());
        db.read();
        std::vector<std::string> out;
        for (int i = 0; i < db.files.getSize(); ++i) out.push_back(db.files.getAt(i).str());
        return out;
    }

    TempDir root_;
    ScopedEnv configEnv_;
    ScopedEnv dataEnv_;
};

}  // namespace

TEST_F(RebuildOnlyUnmountedTest, TheSongsOfAnEmptiedMountPointStay) {
    ProcessResult r = rebuild({disk(), home()});
    ASSERT_EQ(r.status, 0) << r.err;
    const std::vector<std::string> both{disk() + "/song.ogg", home() + "/song.ogg"};
    ASSERT_EQ(files(), both);

    fs::remove(disk() + "/song.ogg");
    r = rebuild({disk(), home()});
    ASSERT_EQ(r.status, 0) << r.err;
    EXPECT_EQ(files(), both);
    const std::string log = TempDir::read(dataFile("Jukovant.RebuildDb.log").c_str());
    EXPECT_NE(log.find("1 songs of empty or unmounted music folders kept."), std::string::npos);

    // The emptied folder alone: nothing is found, nothing saved, and the run says so.
    const std::string jv = TempDir::read(dataFile("Jukovant.jv").c_str());
    r = rebuild({disk()});
    EXPECT_EQ(r.status, 1);
    EXPECT_NE(r.err.find("no music folder was found"), std::string::npos) << r.err;
    EXPECT_EQ(TempDir::read(dataFile("Jukovant.jv").c_str()), jv);
}

TEST_F(RebuildOnlyUnmountedTest, TheLeftoversOfAKilledScanGo) {
    for (const char* name : {"Jukovant.jvlastsearch.new", "Jukovant.jvlastsearch.new.tmp-Q7rT2z",
                             "Jukovant.jvfls.tmp-Q7rT2z", "Jukovant.RebuildDb.log.tmp-Q7rT2z"})
        TempDir::write(dataFile(name).c_str(), "partial");
    const ProcessResult r = rebuild({home()});
    ASSERT_EQ(r.status, 0) << r.err;
    std::vector<std::string> names;
    for (const auto& entry : fs::directory_iterator(data()))
        names.push_back(entry.path().filename().string());
    std::sort(names.begin(), names.end());
    EXPECT_EQ(names,
              (std::vector<std::string>{"Jukovant.RebuildDb.log", "Jukovant.jv", "Jukovant.jvdevs",
                                        "Jukovant.jvdirs", "Jukovant.jvfls",
                                        "Jukovant.jvlastsearch", "Jukovant.jvtgs"}));
}

// Root lists every folder whatever its mode: as root the run goes to another user, who then
// owns the whole tree.
TEST_F(RebuildOnlyUnmountedTest, TheSongsOfAFolderThatCannotBeReadStayAndTheRunSaysSo) {
    const char* const setpriv = "/usr/bin/setpriv";
    std::vector<std::string> asUser;
    if (geteuid() == 0) {
        if (access(setpriv, X_OK) != 0)
            GTEST_SKIP() << "needs " << setpriv << " to run as another user";
        asUser = {setpriv, "--reuid=65534", "--regid=65534", "--clear-groups"};
    }
    const std::string closed = home() + "/closed";
    fs::create_directories(closed + "/deeper");
    for (const std::string& file : {closed + "/a.ogg", closed + "/deeper/b.ogg"})
        fs::copy_file(std::string(std::getenv("JV_TEST_DATA")) + "/audio/untagged.ogg", file);
    if (geteuid() == 0) {
        ASSERT_EQ(chown(root_.path(), 65534, 65534), 0);
        for (const auto& entry : fs::recursive_directory_iterator(root_.path().str()))
            ASSERT_EQ(lchown(entry.path().c_str(), 65534, 65534), 0) << entry.path();
    }
    ProcessResult r = rebuild({disk(), home()}, asUser);
    ASSERT_EQ(r.status, 0) << r.err;
    const std::vector<std::string> all{disk() + "/song.ogg", closed + "/a.ogg",
                                       closed + "/deeper/b.ogg", home() + "/song.ogg"};
    ASSERT_EQ(files(), all);

    ASSERT_EQ(chmod(closed.c_str(), 0), 0);
    r = rebuild({disk(), home()}, asUser);
    chmod(closed.c_str(), 0755);
    EXPECT_EQ(r.status, 2) << r.err;
    EXPECT_NE(r.err.find("these folders could not be read; their songs are kept:\n  " + closed +
                         ": Permission denied\n"),
              std::string::npos)
        << r.err;
    EXPECT_EQ(files(), all);
    const std::string log = TempDir::read(dataFile("Jukovant.RebuildDb.log").c_str());
    EXPECT_NE(log.find("Could not read 1 folder, its 2 songs are kept:\r\n" + closed +
                       ": Permission denied\r\n"),
              std::string::npos)
        << log;

    // Readable again: a plain rebuild, which now sees the files that are gone.
    fs::remove(closed + "/deeper/b.ogg");
    r = rebuild({disk(), home()}, asUser);
    EXPECT_EQ(r.status, 0) << r.err;
    EXPECT_EQ(r.err, "");
    EXPECT_EQ(files(), (std::vector<std::string>{disk() + "/song.ogg", closed + "/a.ogg",
                                                 home() + "/song.ogg"}));
}

// A list of music folders the run may not read (another user's, 0600, or its own at mode
// 000): a rebuild from no folders would empty the library, so nothing is rebuilt and the
// library stays as it was.
TEST_F(RebuildOnlyUnmountedTest, AFolderListTheRunCannotReadLeavesTheLibraryAsItWas) {
    // Root reads any file: then the run is "nobody" and the list root's.
    const bool root = geteuid() == 0;
    std::vector<std::string> asUser;
    if (root) {
        ASSERT_EQ(access("/usr/bin/setpriv", X_OK), 0) << "setpriv (util-linux) is missing";
        asUser = {"/usr/bin/setpriv", "--reuid=65534", "--regid=65534", "--clear-groups"};
        ASSERT_EQ(chown(root_.path(), 65534, 65534), 0);
        for (const auto& entry : fs::recursive_directory_iterator(root_.path().str()))
            ASSERT_EQ(lchown(entry.path().c_str(), 65534, 65534), 0) << entry.path();
    }
    ProcessResult r = rebuild({disk(), home()}, asUser);
    ASSERT_EQ(r.status, 0) << r.err;
    const std::vector<std::string> both{disk() + "/song.ogg", home() + "/song.ogg"};
    ASSERT_EQ(files(), both);

    r = root ? rebuild({disk(), home()}, asUser, 0) : rebuild({disk(), home()}, {}, 0, 0);
    EXPECT_EQ(r.status, 1);
    EXPECT_NE(
        r.err.find("the list of music folders or of exclusions in " + data() + " cannot be read"),
        std::string::npos)
        << r.err;
    EXPECT_EQ(files(), both);
}
