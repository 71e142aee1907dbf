// The remote's keys while a modal window is open over the main window: a scan's progress
// dialog, whose task owns the library from its own thread, and the rebuild's confirmation
// box. Every key of the remote is pressed while the scan works; under ThreadSanitizer a key
// that reached the library or the playlist would show as a race with the scan.
#include <gtest/gtest.h>

#include <QApplication>
#include <QDialog>
#include <QTimer>
#include <condition_variable>
#include <filesystem>
#include <memory>
#include <mutex>
#include <sstream>
#include <string>
#include <vector>

#include "controls/dialogs/CMessageDlg.h"
#include "controls/dialogs/CProgressDlg.h"
#include "controls/window/QtPrompter.h"
#include "player/CPlayerDlg.h"
#include "remote/RemoteFunction.h"
#include "tests/controls/ModalDriver.h"
#include "tests/player/mainwindow/WindowOptions.h"
#include "tests/support/Fixtures.h"
#include "tests/support/LogCapture.h"
#include "tests/support/TempDir.h"
#include "util/RegistryKey.h"
#include "util/ScriptedPrompter.h"
#include "util/SettingsNames.h"

namespace {

namespace fs = std::filesystem;

// Keeps a task's last report back until the test lets it go, so that its progress dialog
// stays open for as many keys as the test presses; the task's work before it runs freely.
class FinishGate {
public:
    void waitForRelease() {
        std::unique_lock lock(mutex_);
        released_.wait_for(lock, std::chrono::seconds(60), [this] { return open_; });
    }
    void release() {
        std::lock_guard lock(mutex_);
        open_ = true;
        released_.notify_all();
    }

private:
    std::mutex mutex_;
    std::condition_variable released_;
    bool open_ = false;
};

class HeldProgressDlg : public CProgressDlg {
public:
    HeldProgressDlg(FinishGate& gate, BOOL allowAbort)
        : CProgressDlg(nullptr, FALSE, allowAbort), gate_(gate) {}
    void finish() override {
        gate_.waitForRelease();
        CProgressDlg::finish();
    }

private:
    FinishGate& gate_;
};

class RemoteDuringTasksTest : public ::testing::Test {
protected:
    RemoteDuringTasksTest()
        : config_("JUKOVANT_CONFIG_DIR", (home_.path() + "/config").c_str()),
          data_("XDG_DATA_HOME", (home_.path() + "/data").c_str()),
          log_(home_.path() + "/test.log"),
          installed_(prompter_) {
        RegistryKey store(HKEY_LOCAL_MACHINE, kSettingsKey, FALSE);
        store.writeDWORD(settings::kLogging, 1);  // keeps the traces the test counts
        CPlayerDlg::Options o = testWindowOptions(home_);
        o.progressDialogs = [this](BOOL allowAbort) -> std::unique_ptr<ProgressDialog> {
            return std::make_unique<HeldProgressDlg>(gate_, allowAbort);
        };
        window_ = std::make_unique<CPlayerDlg>(o);
    }

    // Two songs queued, and a music folder with more for the scan to read.
    void SetUp() override {
        ASSERT_EQ(window_->OnInitDialog(), -1);
        fs::create_directories(music());
        for (const char* name : {"tagged-v23.mp3", "tagged.flac"}) {
            fs::copy_file(fixture(name), music() + "/" + name);
            ASSERT_EQ(window_->musicLib().addFileToPlaylist((music() + "/" + name).c_str()), 1);
        }
        for (int i = 0; i < 40; ++i)
            fs::copy_file(fixture("cbr.mp3"), music() + "/copy" + std::to_string(i) + ".mp3");
        CStringArray folders;
        folders.Add(music().c_str());
        window_->settings().addFolders(folders);
        window_->show();
        window_->playlist().updatePlaylist(0);
        ASSERT_EQ(playlistRows(), 2);
    }

    std::string music() const { return std::string(home_.path()) + "/music"; }
    int playlistRows() const { return window_->controls().playlistList()->GetCount(); }
    int logCount(const std::string& text) const {
        std::istringstream lines(log_.text());
        int n = 0;
        for (std::string line; std::getline(lines, line);)
            n += line.find(text) != std::string::npos;
        return n;
    }

    TempDir home_;
    ScopedEnv config_;
    ScopedEnv data_;
    testsupport::LogCapture log_;
    ScriptedPrompter prompter_{{}, 1};
    ScopedPrompter installed_;
    FinishGate gate_;
    std::unique_ptr<CPlayerDlg> window_;
};

TEST_F(RemoteDuringTasksTest, EveryKeyPressedDuringAScanIsDroppedAndSaysSo) {
    constexpr int kPresses = 2 * kRemoteFunctionCount;
    int pressed = 0;
    std::vector<std::string> statuses;
    std::vector<std::string> windowsOpened;
    bool sawTask = false;
    // A key that opened a window of its own would hold the test in that window's loop, and
    // the key's timer with it: another timer notes and closes such windows.
    QTimer closer;
    closer.setInterval(5);
    QObject::connect(&closer, &QTimer::timeout, [&] {
        if (QWidget* opened = QApplication::activePopupWidget()) {
            windowsOpened.push_back(opened->metaObject()->className());
            opened->close();
        } else if (auto* box = qobject_cast<QDialog*>(QApplication::activeModalWidget());
                   box && !qobject_cast<CProgressDlg*>(box)) {
            windowsOpened.push_back(box->metaObject()->className());
            box->done(0);
        }
    });
    closer.start();
    whenModal<CProgressDlg>([&](CProgressDlg&) {
        sawTask = true;
        // From the dialog's own loop, one key per pass, while the task works on.
        auto* presser = new QTimer;
        presser->setInterval(0);
        QObject::connect(presser, &QTimer::timeout, [&, presser] {
            window_->HandleIRMessage(pressed % kRemoteFunctionCount);
            statuses.push_back(window_->statusText().str());
            if (++pressed < kPresses)
                return;
            presser->stop();
            presser->deleteLater();
            gate_.release();
        });
        presser->start();
    });
    window_->library().OnMenuSearchNew();
    gate_.release();  // never left held when the dialog did not show

    ASSERT_TRUE(sawTask);
    ASSERT_EQ(pressed, kPresses);
    EXPECT_TRUE(windowsOpened.empty()) << windowsOpened.front() << " opened during the scan";
    EXPECT_EQ(statuses.front(), "Remote key Up ignored while the library is being changed");
    EXPECT_EQ(statuses.back(), "Remote key Save ignored while the library is being changed");
    EXPECT_EQ(logCount("ignored while the library is being changed"), kPresses);
    for (const char* command : {"OnMenuClearplaylist begin", "OnMenuRandomizePlaylist begin",
                                "OnMenuShuffleplaylist begin", "OnMenuSaveplaylist begin"})
        EXPECT_EQ(logCount(command), 0) << command;
    EXPECT_EQ(playlistRows(), 2);
    // Once the task has ended the remote works again.
    window_->HandleIRMessage(kRemoteClear);
    EXPECT_EQ(playlistRows(), 0);
}

TEST_F(RemoteDuringTasksTest, UnderTheRebuildQuestionOnlyTheBoxsNavigationRuns) {
    QtPrompter boxes;
    ScopedPrompter shown(boxes);
    CString status;
    bool closedByRemote = false;
    whenModal<CMessageDlg>([&](CMessageDlg& box) {
        window_->HandleIRMessage(kRemoteRandom);
        status = window_->statusText();
        window_->HandleIRMessage(kRemoteExit);  // the box's Cancel
        closedByRemote = !box.isVisible();
        if (!closedByRemote)
            box.reject();
    });
    window_->library().OnMenuCompleteRebuild();

    EXPECT_EQ(status, "Remote key Random ignored while a window is open");
    EXPECT_TRUE(closedByRemote);
    EXPECT_EQ(logCount("OnMenuRandomizePlaylist begin"), 0);
    EXPECT_EQ(logCount("CProgressDlg::DoModal begin"), 0) << "the rebuild ran after Cancel";
}

}  // namespace
