// The main window resized and hovered only moves and paints: the skin's definition and
// pictures were read when the skin was loaded, and no setting is written by a resize, a paint
// or a hover.
#include <gtest/gtest.h>
#include <sys/stat.h>

#include <QApplication>
#include <QTest>

#include "controls/window/AppMessages.h"
#include "platform/FileOpen.h"
#include "player/mainwindow/CPlayerDlg.h"
#include "player/mainwindow/MainControls.h"
#include "tests/player/mainwindow/WindowOptions.h"
#include "tests/support/TempDir.h"
#include "util/AppMessageBox.h"
#include "util/ScriptedPrompter.h"

namespace {

// Takes a baseline of the settings file's status and the count of file opens, puts the shown
// window through five sizes and two rounds of hovers, then compares both with the baseline. The
// baseline must come after start-up has settled, since loading the window may open files itself.
struct stat statusOf(const CString& path) {
    struct stat st {};
    stat(path.c_str(), &st);
    return st;
}

TEST(QuietWindowTest, ResizesAndHoversOpenNoFileAndWriteNoSetting) {
    // Locals are destroyed in reverse order, so the window goes before the prompter, the
    // environment settings and the folder it uses.
    TempDir home;
    ScopedEnv config("JUKOVANT_CONFIG_DIR", (home.path() + "/config").c_str());
    ScopedEnv data("XDG_DATA_HOME", (home.path() + "/data").c_str());
    ScriptedPrompter prompter{{}, 1};
    ScopedPrompter installed(prompter);
    CPlayerDlg window(testWindowOptions(home));
    ASSERT_EQ(window.OnInitDialog(), -1);
    window.show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&window));
    // Handles what showing the window left queued, so that it falls before the baseline.
    QApplication::processEvents();

    const CString registry = home.path() + "/config/registry";
    const struct stat before = statusOf(registry);
    const uint64_t opensBefore = platform::fileOpenCount();
    for (const QSize size :
         {QSize(900, 700), QSize(1200, 800), QSize(640, 480), QSize(1000, 760), QSize(1100, 780)}) {
        window.resize(size);
        QApplication::processEvents();
    }
    // The last size took effect; without this check, ignored resizes would pass unnoticed.
    ASSERT_EQ(window.width(), 1100);
    for (int round = 0; round < 2; ++round) {
        for (UINT id : {ctl::kPlayButton, ctl::kStopButton, ctl::kPauseButton, ctl::kMenuButton,
                        ctl::kLogoButton}) {
            QWidget* button = window.control(id);
            QTest::mouseMove(button, button->rect().center());
            QApplication::processEvents();
            // Moves the pointer off the button, to (2, 778) at a height of 780, so the next round
            // enters it afresh.
            QTest::mouseMove(&window, QPoint(2, window.height() - 2));
            QApplication::processEvents();
        }
    }
    EXPECT_EQ(platform::fileOpenCount(), opensBefore) << "files opened by resizes and hovers";
    const struct stat after = statusOf(registry);
    // A file swapped in by renaming has another inode, while a write in place keeps the inode and
    // changes the time.
    EXPECT_EQ(after.st_ino, before.st_ino) << "the settings file was replaced";
    EXPECT_EQ(after.st_mtim.tv_nsec, before.st_mtim.tv_nsec) << "the settings file was written";
    EXPECT_EQ(after.st_mtim.tv_sec, before.st_mtim.tv_sec) << "the settings file was written";
}

}  // namespace
