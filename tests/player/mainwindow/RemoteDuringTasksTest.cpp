// The remote's keys while a modal window is open over the main window: a library task's
// progress dialog (a scan, a tag edit), whose task owns the library from its own thread, and
// the rebuild's confirmation box. The transport keys run, the music being the one thing the
// room needs while the library changes; the other keys are dropped and say so. Under
// ThreadSanitizer a key that reached what the task changes would show as a race with it.
#include <gtest/gtest.h>

#include <QApplication>
#include <QDialog>
#include <QTest>
#include <QTimer>
#include <algorithm>
#include <array>
#include <chrono>
#include <condition_variable>
#include <filesystem>
#include <map>
#include <memory>
#include <mutex>
#include <sstream>
#include <string>
#include <vector>

#include "controls/dialogs/CMessageDlg.h"
#include "controls/dialogs/CProgressDlg.h"
#include "controls/window/QtPrompter.h"
#include "player/mainwindow/CPlayerDlg.h"
#include "remote/RemoteFunction.h"
#include "tests/controls/ModalDriver.h"
#include "tests/player/mainwindow/WindowOptions.h"
#include "tests/support/Fixtures.h"
#include "tests/support/LogCapture.h"
#include "tests/support/TempDir.h"
#include "tests/support/Wait.h"
#include "util/RegistryKey.h"
#include "util/ScriptedPrompter.h"
#include "util/SettingsNames.h"

namespace {

namespace fs = std::filesystem;

constexpr auto kPatience = std::chrono::seconds(60);

// Holds a task back where the test wants its progress dialog open. The task's last report
// waits until the test releases it, so that the dialog stays open for as many keys as the
// test presses. With steps held, the task also waits at each progress step until the test
// has taken that step up, so that the keys the test presses then run beside that step's work.
class TaskGate {
public:
    void holdSteps() { holdSteps_ = true; }

    // The task's side.
    void atStep() {
        if (!holdSteps_)
            return;
        std::unique_lock lock(mutex_);
        const int step = ++reported_;
        changed_.notify_all();
        changed_.wait_for(lock, kPatience, [&] { return taken_ >= step; });
    }
    void waitForRelease() {
        std::unique_lock lock(mutex_);
        finishing_ = true;
        changed_.notify_all();
        changed_.wait_for(lock, kPatience, [this] { return open_; });
    }

    // The test's side. Lets the task go on past a step it waits at; false when none waits.
    bool takeStep() {
        std::lock_guard lock(mutex_);
        if (taken_ >= reported_)
            return false;
        ++taken_;
        changed_.notify_all();
        return true;
    }
    // Whether the task has done its work and waits to finish.
    bool finishing() {
        std::lock_guard lock(mutex_);
        return finishing_;
    }
    void release() {
        std::lock_guard lock(mutex_);
        open_ = true;
        changed_.notify_all();
    }

private:
    bool holdSteps_ = false;  // set before the task starts
    std::mutex mutex_;
    std::condition_variable changed_;
    int reported_ = 0;
    int taken_ = 0;
    bool finishing_ = false;
    bool open_ = false;
};

class HeldProgressDlg : public CProgressDlg {
public:
    HeldProgressDlg(TaskGate& gate, BOOL allowAbort)
        : CProgressDlg(nullptr, FALSE, allowAbort), gate_(gate) {}
    void setPos(int pos) override {
        CProgressDlg::setPos(pos);
        gate_.atStep();
    }
    void finish() override {
        gate_.waitForRelease();
        CProgressDlg::finish();
    }

private:
    TaskGate& gate_;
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
        // Each song's comments are read from its file as it starts, also while a task works.
        store.writeDWORD(settings::kDisplayComments, 1);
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
    TaskGate gate_;
    std::unique_ptr<CPlayerDlg> window_;
};

bool isTransportKey(int function) {
    switch (function) {
        case kRemoteVolUp:
        case kRemoteVolDown:
        case kRemotePlay:
        case kRemotePause:
        case kRemoteStop:
        case kRemoteNext:
        case kRemotePrev:
        case kRemoteFastForward:
        case kRemoteRewind:
            return true;
        default:
            return false;
    }
}

TEST_F(RemoteDuringTasksTest, DuringAScanTheTransportKeysRunAndTheOthersAreDroppedAndSaySo) {
    constexpr int kRounds = 2;
    constexpr int kPresses = kRounds * kRemoteFunctionCount;
    int pressed = 0;
    std::map<int, std::vector<std::string>> statuses;  // by function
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
            const int function = pressed % kRemoteFunctionCount;
            window_->HandleIRMessage(function);
            statuses[function].push_back(window_->statusText().str());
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
    int dropped = 0;
    for (int function = 0; function < kRemoteFunctionCount; ++function) {
        const std::string name = kRemoteFunctionNames[static_cast<size_t>(function)];
        const std::string refusal =
            "Remote key " + name + " ignored while the library is being changed";
        for (const std::string& status : statuses[function]) {
            if (isTransportKey(function))
                EXPECT_NE(status, refusal);
            else
                EXPECT_EQ(status, refusal);
        }
        dropped += isTransportKey(function) ? 0 : kRounds;
    }
    EXPECT_EQ(logCount("ignored while the library is being changed"), dropped);
    // Each transport key did its work; Prev goes through Next's.
    const std::pair<const char*, int> ran[] = {
        {"OnMenuPlay begin", kRounds},     {"OnMenuPause begin", kRounds},
        {"OnMenuStop begin", kRounds},     {"OnNextSong begin", 2 * kRounds},
        {"OnPreviousSong begin", kRounds}, {"OnFastForward begin", kRounds},
        {"OnReverse begin", kRounds}};
    for (const auto& [trace, times] : ran) EXPECT_EQ(logCount(trace), times) << trace;
    for (const char* command :
         {"OnMenuClearplaylist begin", "OnMenuRandomizePlaylist begin",
          "OnMenuShuffleplaylist begin", "OnMenuSaveplaylist begin", "OnMenuLoadplaylist begin"})
        EXPECT_EQ(logCount(command), 0) << command;
    EXPECT_EQ(playlistRows(), 2);
    // Once the task has ended the remote works again.
    window_->HandleIRMessage(kRemoteClear);
    EXPECT_EQ(playlistRows(), 0);
}

// A tag edit's task writes the files and the library while the music plays on from the
// playlist. The transport keys, pressed at every step of its work, read the playlist and its
// songs; the task leaves both alone, and the playlist takes the new tags once it has ended.
TEST_F(RemoteDuringTasksTest, TransportKeysRunBesideATagEditWhichLeavesThePlaylistToTheEnd) {
    mdb::MusicLib& lib = window_->musicLib();
    for (int i = 0; i < 6; ++i) {
        const std::string copy = music() + "/jazz" + std::to_string(i) + ".mp3";
        fs::copy_file(fixture("tagged-v23.mp3"), copy);
        ASSERT_EQ(lib.addFileToPlaylist(copy.c_str()), 1);
    }
    window_->playlist().updatePlaylist(0);
    ASSERT_EQ(playlistRows(), 8);
    // What the playlist holds before the edit: its songs and their albums.
    auto entries = [&lib] {
        std::vector<std::pair<const CSong*, std::string>> held;
        for (SongListNode* node = lib.playlist().first; node; node = node->next)
            held.emplace_back(node->song.get(), node->song->get("TALB", FALSE).str());
        return held;
    };
    const auto before = entries();

    // Every round: two songs on, one back, pause and go on, louder and softer, forward and
    // back, stop and play, a song on again, and a key that is no transport.
    const std::array<int, 13> round = {
        kRemoteNext,  kRemoteNext,    kRemotePrev,        kRemotePause,  kRemotePause,
        kRemoteVolUp, kRemoteVolDown, kRemoteFastForward, kRemoteRewind, kRemoteStop,
        kRemotePlay,  kRemoteNext,    kRemoteClear};
    int rounds = 0;
    int stepsTaken = 0;
    std::vector<std::string> songLines;  // the status line after each Next
    std::vector<std::string> refusals;   // after each Clear
    bool keptDuringTask = false;
    bool sawTask = false;
    gate_.holdSteps();
    whenModal<CProgressDlg>([&](CProgressDlg&) {
        sawTask = true;
        auto* presser = new QTimer;
        presser->setInterval(1);
        QObject::connect(presser, &QTimer::timeout, [&, presser] {
            if (gate_.takeStep()) {
                ++stepsTaken;
                // The task works on the step just let go while these keys run.
                for (int function : round) {
                    window_->HandleIRMessage(function);
                    // The song starts once its comments are read off the window's thread.
                    if (function == kRemoteNext) {
                        EXPECT_TRUE(QTest::qWaitFor(
                            [&] { return !window_->statusText().IsEmpty(); }, kWaitMs));
                        songLines.push_back(window_->statusText().str());
                    } else if (function == kRemoteClear) {
                        refusals.push_back(window_->statusText().str());
                    }
                }
                ++rounds;
                return;
            }
            if (!gate_.finishing())
                return;
            // The task's work is done and it waits to finish: the playlist is as it was.
            keptDuringTask = entries() == before;
            presser->stop();
            presser->deleteLater();
            gate_.release();
        });
        presser->start();
    });
    SongPtr selection(new CSong);
    selection->set("TCON", "Jazz");
    SongPtr edited(new CSong);
    edited->set("TALB", "Edited Album");
    const BOOL ran = lib.preModifyID3(selection, edited);
    gate_.release();  // never left held when the dialog did not show

    ASSERT_TRUE(ran);
    ASSERT_TRUE(sawTask);
    EXPECT_EQ(stepsTaken, 7) << "one step for each Jazz song";
    EXPECT_EQ(rounds, stepsTaken);
    EXPECT_TRUE(keptDuringTask) << "the playlist changed while the task ran";
    for (const std::string& line : songLines)
        EXPECT_NE(line.find(" by "), std::string::npos) << line;
    // The song not edited came round with its comments, read from its file as it started.
    const std::string flac = "Flac Title by Flac Artist on Flac Album in Test Genre. flac comment";
    EXPECT_TRUE(std::any_of(songLines.begin(), songLines.end(), [&](const std::string& line) {
        return line.rfind(flac, 0) == 0;
    })) << ::testing::PrintToString(songLines);
    for (const std::string& line : refusals)
        EXPECT_EQ(line, "Remote key Clear ignored while the library is being changed");
    EXPECT_EQ(logCount("OnMenuPause begin"), 2 * rounds);
    EXPECT_EQ(logCount("OnPreviousSong begin"), rounds);
    EXPECT_EQ(logCount("OnMenuClearplaylist begin"), 0);
    EXPECT_EQ(logCount("modifyID3: updated"), 7);
    // The task has ended: the playlist's Jazz songs read the new album, the other its own.
    ASSERT_EQ(lib.playlist().count, 8);
    for (SongListNode* node = lib.playlist().first; node; node = node->next) {
        const bool jazz = node->song->get("TCON", FALSE) == "Jazz";
        EXPECT_EQ(node->song->get("TALB", FALSE), jazz ? "Edited Album" : "Flac Album")
            << node->song->get("FILE", FALSE);
    }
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
