// A start whose data folder holds FIFOs where the library files belong: the window opens with
// an empty library instead of the splash waiting for ever for a writer.
#include <gtest/gtest.h>

#include <QApplication>
#include <memory>
#include <vector>

#include "platform/Paths.h"
#include "player/mainwindow/CPlayerDlg.h"
#include "tests/player/mainwindow/WindowOptions.h"
#include "tests/support/FifoGuard.h"
#include "tests/support/TempDir.h"
#include "util/AppMessageBox.h"
#include "util/ScriptedPrompter.h"

namespace {

class FifoStartTest : public ::testing::Test {
protected:
    FifoStartTest()
        : config_("JUKOVANT_CONFIG_DIR", (home_.path() + "/config").c_str()),
          data_("XDG_DATA_HOME", (home_.path() + "/data").c_str()),
          installed_(prompter_) {}

    TempDir home_;
    ScopedEnv config_;
    ScopedEnv data_;
    ScriptedPrompter prompter_{{}, 1};
    ScopedPrompter installed_;
};

}  // namespace

TEST_F(FifoStartTest, FifosForTheLibraryFilesNeverHoldUpTheStart) {
    const CString folder = home_.path() + "/data/jukovant";
    ASSERT_TRUE(platform::makeFolders(folder));
    std::vector<std::unique_ptr<FifoGuard>> fifos;
    for (const char* name : {"Jukovant.jv", "Jukovant.jvfls", "Jukovant.jvtgs"}) {
        fifos.push_back(std::make_unique<FifoGuard>((folder + "/" + name).str()));
        ASSERT_TRUE(fifos.back()->made()) << name;
    }
    CPlayerDlg window(testWindowOptions(home_));
    EXPECT_EQ(window.OnInitDialog(), -1);
    EXPECT_EQ(window.controls().genreList()->GetCount(), 0);
    for (const auto& fifo : fifos) EXPECT_FALSE(fifo->rescued()) << "the start waited on a FIFO";
}
