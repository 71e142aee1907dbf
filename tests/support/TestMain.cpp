// Every test program starts here: it points the home, settings and data folders into the
// build tree, so that no test can touch the user's own files, tells the tests where the
// fixtures are, and gives them the fonts of the tests' own fontconfig configuration (whatever
// the machine or its user prefer), as ctest does.
#include <gtest/gtest.h>

#include <cstdlib>
#include <string>

int main(int argc, char** argv) {
    const std::string home = JV_TEST_HOME;
    setenv("HOME", home.c_str(), 1);
    setenv("XDG_CONFIG_HOME", (home + "/config").c_str(), 1);
    setenv("XDG_DATA_HOME", (home + "/data").c_str(), 1);
    setenv("JUKOVANT_CONFIG_DIR", (home + "/config/jukovant").c_str(), 1);
    setenv("JV_TEST_DATA", JV_TEST_DATA_DIR, 1);
    setenv("FONTCONFIG_FILE", JV_TEST_FONTCONFIG, 1);
    ::testing::InitGoogleTest(&argc, argv);
    return RUN_ALL_TESTS();
}
