// `jukovant rebuild` in a data folder that another user can write to, watched from outside: a
// link planted at each file the run writes, its log included, is set aside and named in the
// log; nothing is read or written through it.
#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cstdlib>
#include <filesystem>
#include <string>
#include <vector>

#include "tests/support/PlantedLinks.h"
#include "tests/support/Process.h"
#include "tests/support/TempDir.h"
#include "util/String.h"

namespace {

namespace fs = std::filesystem;

TEST(RebuildLinksTest, EveryFileTheRunWritesSetsAPlantedLinkAside) {
    TempDir root;
    ScopedEnv configEnv("JUKOVANT_CONFIG_DIR", (root.path() + "/config").c_str());
    ScopedEnv dataEnv("XDG_DATA_HOME", (root.path() + "/xdg").c_str());
    const std::string data = root.path().str() + "/data";
    const std::string music = root.path().str() + "/music";
    const std::string elsewhere = root.path().str() + "/elsewhere";
    for (const std::string& folder : {data, music, elsewhere}) fs::create_directories(folder);
    fs::copy_file(std::string(std::getenv("JV_TEST_DATA")) + "/audio/untagged.ogg",
                  music + "/song.ogg");
    CStringArray folders;
    folders.Add(music.c_str());
    ASSERT_TRUE(String::CStringArray2File((data + "/Jukovant.jvdirs").c_str(), folders));

    // Each file gets a link of one of three kinds in turn: to a private file of someone
    // else's, to a device, to nothing.
    const testsupport::PlantedLinks links(elsewhere.c_str());
    struct Planted {
        const char* name;
        bool stays = true;  // the run leaves a file of that name
    };
    const Planted planted[] = {
        {"Jukovant.RebuildDb.log"},
        {"Jukovant.jv"},
        {"Jukovant.jvfls"},
        {"Jukovant.jvtgs"},
        {"Jukovant.jvcommit", false},
        {"Jukovant.jvlastsearch"},
        {"Jukovant.jvlastsearch.new", false},
        {"Jukovant.jvdevs"},
    };
    auto targetOf = [&](size_t i) { return links.targets()[i % links.targets().size()]; };
    for (size_t i = 0; i < std::size(planted); ++i)
        testsupport::PlantedLinks::plant((data + "/" + planted[i].name).c_str(), targetOf(i));

    const ProcessResult r =
        runProcess({JUKOVANT_BINARY, "rebuild", "dir=" + data}, root.path().str());
    ASSERT_EQ(r.status, 0) << r.err;

    const std::string log = TempDir::read((data + "/Jukovant.RebuildDb.log").c_str());
    EXPECT_NE(log.find("RebuildOnly completed\r\n"), std::string::npos) << log;
    for (size_t i = 0; i < std::size(planted); ++i) {
        SCOPED_TRACE(planted[i].name);
        testsupport::PlantedLinks::expectSetAside((data + "/" + planted[i].name).c_str(),
                                                  targetOf(i), log, planted[i].stays);
    }
    links.expectTargetsUntouched();
}

}  // namespace
