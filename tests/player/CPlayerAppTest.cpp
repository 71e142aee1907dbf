// The command line of jukovant.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "player/startup/CPlayerApp.h"

namespace {

CPlayerApp parse(const std::vector<const char*>& args) {
    return CPlayerApp(static_cast<int>(args.size()), args.data());
}

}  // namespace

TEST(CPlayerAppTest, RebuildAndItsFolderComeFromTheArguments) {
    struct Case {
        std::vector<const char*> args;
        BOOL rebuild;
        const char* folder;
    };
    const Case cases[] = {
        {{"/usr/bin/jukovant"}, 0, ""},
        {{"/usr/bin/jukovant", "rebuild"}, 1, ""},
        {{"/usr/bin/jukovant", "Rebuild"}, 0, ""},
        {{"/usr/bin/jukovant", "dir=/data"}, 0, ""},  // dir= alone is ignored
        {{"/usr/bin/jukovant", "rebuild", "dir=/my data"}, 1, "/my data"},
        {{"/usr/bin/jukovant", "rebuild", "dir=/my", "data"}, 1, "/my data"},
        // The program's own path, or a folder name, never asks for a rebuild.
        {{"/opt/rebuild/jukovant"}, 0, ""},
        {{"/opt/rebuild/jukovant", "dir=/home/me/rebuild-tests"}, 0, ""},
    };
    for (const Case& c : cases) {
        const CPlayerApp app = parse(c.args);
        const std::string line = app.commandLine.str();
        EXPECT_EQ(app.rebuildOnly, c.rebuild) << line;
        EXPECT_EQ(app.rebuildFolder, c.folder) << line;
    }
    EXPECT_EQ(parse({"/usr/bin/jukovant", "rebuild", "dir=/x"}).commandLine,
              "/usr/bin/jukovant rebuild dir=/x");
}

TEST(CPlayerAppTest, TheLogFileFollowsTheRun) {
    EXPECT_EQ(parse({"j"}).logPath("/data"), "/data/Jukovant.log");
    EXPECT_EQ(parse({"j", "rebuild"}).logPath("/data"), "/data/Jukovant.RebuildDb.log");
    EXPECT_EQ(parse({"j", "rebuild", "dir=/other place"}).logPath("/data"),
              "/other place/Jukovant.RebuildDb.log");
}
