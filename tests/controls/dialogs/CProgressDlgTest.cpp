#include "controls/dialogs/CProgressDlg.h"

#include <gtest/gtest.h>

#include <QApplication>
#include <QFileInfo>
#include <QLabel>
#include <QProgressBar>
#include <QPushButton>
#include <QTest>
#include <chrono>
#include <thread>

#include "controls/widgets/CSkinLabel.h"
#include "controls/window/AppMessages.h"
#include "controls/window/MainWindowLink.h"
#include "controls/window/WinMapping.h"
#include "tests/controls/ModalDriver.h"
#include "tests/support/Wait.h"
#include "util/WorkerThread.h"

namespace {

QString text(const CProgressDlg& dialog, const char* id) {
    CString out;
    dialog.findChild<CSkinLabel*>(id)->getText(out);
    return toQString(out);
}

QString line1(const CProgressDlg& dialog) {
    return text(dialog, "586");
}

QProgressBar* bar(const CProgressDlg& dialog) {
    return dialog.findChild<QProgressBar*>("583");
}

// Deletes the dialog and then the task, as their owner does, and checks that the task's
// thread has ended. A joined thread can still be listed for a moment: the kernel wakes the
// joiner before it takes the thread off the process's list, so the check waits for that.
template <typename Task>
void expectNoThreadLeft(std::unique_ptr<CProgressDlg>& dialog, std::unique_ptr<Task>& task) {
    const DWORD threadId = task->getThreadId();
    ASSERT_NE(threadId, 0u);
    dialog.reset();
    task.reset();
    const QString entry = QString("/proc/self/task/%1").arg(threadId);
    EXPECT_TRUE(QTest::qWaitFor([&] { return !QFileInfo::exists(entry); }, kWaitMs))
        << "thread " << threadId << " is still running";
}

// Feeds the dialog's handler as the posted messages would, with the clock set to `now`.
class EstimateFixture : public ::testing::Test {
protected:
    EstimateFixture() {
        dialog.setClock([this] { return now; });
    }
    void range(time_t at, int low, int high) {
        now = at;
        dialog.SendMessage(WM_APP_PROGRESS, kProgressRange, 0, ProgressPair{low, high});
    }
    QString pos(time_t at, int position) {
        now = at;
        dialog.SendMessage(WM_APP_PROGRESS, kProgressPos, 0, ProgressPair{position, 0});
        return line1(dialog);
    }

    CProgressDlg dialog{nullptr, FALSE, FALSE};
    time_t now = 0;
};

const QString kEstimating = "Estimating time remaining...";

TEST_F(EstimateFixture, WaitsForAFifteenthThenRefreshesOncePerSecond) {
    range(1000, 0, 30);
    EXPECT_EQ(line1(dialog), kEstimating);
    EXPECT_EQ(pos(1001, 1), kEstimating);
    EXPECT_EQ(pos(1002, 2), kEstimating);
    EXPECT_EQ(pos(1003, 3), "Estimated time remaining: 00:00:27");  // 1 s per item, 27 left
    EXPECT_EQ(pos(1003, 4), "Estimated time remaining: 00:00:27");  // same second
    EXPECT_EQ(pos(1004, 5), "Estimated time remaining: 00:00:20");  // 0.8 s per item, 25 left
    EXPECT_EQ(bar(dialog)->value(), 5);

    // A new range shows the waiting text again and counts from its own start.
    range(1010, 0, 100);
    EXPECT_EQ(line1(dialog), kEstimating);
    EXPECT_EQ(pos(1011, 6), kEstimating);
    EXPECT_EQ(pos(1011, 7), "Estimated time remaining: 00:00:13");  // 1/7 s per item, 93 left
}

TEST_F(EstimateFixture, SmallRangeStartsAtOnceAndHoursAreShown) {
    range(50, 0, 10);
    EXPECT_EQ(pos(51, 1), "Estimated time remaining: 00:00:09");
    range(100, 0, 2);
    EXPECT_EQ(pos(3700, 1), "Estimated time remaining: 01:00:00");
}

// Reports `steps` items, or stops early once the dialog's Abort was pressed.
class CountingTask : public WorkerThread {
public:
    CountingTask(CProgressDlg& dialog, int steps, bool untilAborted)
        : dialog_(dialog), steps_(steps), untilAborted_(untilAborted) {}
    ~CountingTask() override { terminate(); }

    std::atomic<bool> sawAbort{false};

protected:
    void run() override {
        dialog_.setTitle("Scanning");
        dialog_.setRange(0, steps_);
        const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(10);
        for (int i = 1; untilAborted_ || i <= steps_; ++i) {
            if (dialog_.aborted) {
                sawAbort = true;
                break;
            }
            if (std::chrono::steady_clock::now() > deadline)
                break;
            dialog_.setLine2(CString("/music/folder/song ") + CString(std::to_string(i)) + ".mp3");
            dialog_.setLine3("line three");
            dialog_.setPos(std::min(i, steps_));
            if (untilAborted_)
                std::this_thread::sleep_for(std::chrono::milliseconds(1));
        }
        dialog_.finish();
    }

private:
    CProgressDlg& dialog_;
    const int steps_;
    const bool untilAborted_;
};

TEST(CProgressDlgTest, WorkerReportsHundredStepsAndLeavesNoThread) {
    auto dialog = std::make_unique<CProgressDlg>(nullptr, FALSE, TRUE);
    auto task = std::make_unique<CountingTask>(*dialog, 100, false);
    dialog->task = task.get();
    EXPECT_EQ(dialog->DoModal(), 0);
    EXPECT_EQ(dialog->aborted.load(), 0);
    EXPECT_FALSE(dialog->isVisible());
    EXPECT_EQ(bar(*dialog)->value(), 100);
    EXPECT_EQ(dialog->windowTitle(), "Scanning");
    EXPECT_EQ(text(*dialog, "584"), "/music/folder/song 100.mp3");
    EXPECT_EQ(text(*dialog, "585"), "line three");
    expectNoThreadLeft(dialog, task);
}

TEST(CProgressDlgTest, AbortClickLeavesDialogOpenUntilTheWorkerFinishes) {
    auto dialog = std::make_unique<CProgressDlg>(nullptr, FALSE, TRUE);
    // A range the worker cannot reach before its deadline, however slowly the click comes.
    auto task = std::make_unique<CountingTask>(*dialog, 100000, true);
    dialog->task = task.get();
    bool openAfterClick = false;
    whenModal<CProgressDlg>([&](CProgressDlg& shown) {
        EXPECT_TRUE(QTest::qWaitFor([&] { return bar(shown)->value() > 0; }, kWaitMs));
        auto* abort = shown.findChild<QPushButton*>("582");
        EXPECT_TRUE(abort->isVisible() && abort->isEnabled());
        QTest::mouseClick(abort, Qt::LeftButton);
        openAfterClick = shown.isVisible();
    });
    EXPECT_EQ(dialog->DoModal(), 0);
    EXPECT_TRUE(openAfterClick);
    EXPECT_EQ(dialog->aborted.load(), 1);
    EXPECT_TRUE(task->sawAbort.load());
    EXPECT_LT(bar(*dialog)->value(), 100000);
    expectNoThreadLeft(dialog, task);
}

TEST(CProgressDlgTest, EscAndEnterDoNothing) {
    for (const BOOL allowAbort : {FALSE, TRUE}) {
        CProgressDlg dialog(nullptr, FALSE, allowAbort);
        auto* abort = dialog.findChild<QPushButton*>("582");
        QTimer::singleShot(0, &dialog, [&] {
            QTest::keyClick(&dialog, Qt::Key_Escape);
            QTest::keyClick(&dialog, Qt::Key_Return);
            QTest::keyClick(abort, Qt::Key_Return);
            QTest::keyClick(abort, Qt::Key_Enter);
            EXPECT_TRUE(dialog.isVisible());
            EXPECT_EQ(abort->isVisible(), allowAbort != FALSE);
            EXPECT_EQ(abort->isEnabled(), allowAbort != FALSE);
            dialog.close();  // the window manager's close does not end it either
            EXPECT_TRUE(dialog.isVisible());
            dialog.finish();
        });
        EXPECT_EQ(dialog.DoModal(), 0);
        EXPECT_EQ(dialog.aborted.load(), 0);
    }
}

TEST(CProgressDlgTest, DirectModeSetsControlsAtOnceWithoutEstimate) {
    CProgressDlg dialog(nullptr, FALSE, FALSE);
    dialog.setTitle("Deleting");
    dialog.setRange(0, 10);
    dialog.setPos(4);
    dialog.setLine2("/a/b.mp3");
    EXPECT_EQ(dialog.windowTitle(), "Deleting");
    EXPECT_EQ(bar(dialog)->value(), 4);
    EXPECT_EQ(bar(dialog)->maximum(), 10);
    EXPECT_EQ(line1(dialog), "");
    EXPECT_EQ(text(dialog, "584"), "/a/b.mp3");
    dialog.setPos(50);  // beyond the range: pinned to its end
    EXPECT_EQ(bar(dialog)->value(), 10);
    // finish() posts even without a task, so it ends the loop that starts afterwards.
    dialog.finish();
    EXPECT_EQ(dialog.DoModal(), 0);
}

TEST(CProgressDlgTest, ThreadThatCannotStartEndsTheDialog) {
    // A task whose thread already exists and has not ended: create() refuses a second one.
    WorkerThread task;
    ASSERT_TRUE(task.create());
    CProgressDlg dialog(nullptr, FALSE, TRUE);
    dialog.task = &task;
    QTimer::singleShot(5000, &dialog, [&] { dialog.done(0); });
    EXPECT_EQ(dialog.DoModal(), -1);
    EXPECT_FALSE(dialog.isVisible());
}

TEST(CProgressDlgTest, LongPathLosesItsMiddle) {
    CProgressDlg dialog(nullptr, FALSE, FALSE);
    dialog.show();
    auto* line2 = dialog.findChild<CSkinLabel*>("584");
    ASSERT_TRUE(line2->drawWithFormat);
    const QString path = "/music/" + QString(200, 'a') + "/the end.mp3";
    dialog.setLine2(fromQString(path));
    EXPECT_EQ(text(dialog, "584"), path);  // the label keeps the whole text
    const QImage drawn = line2->grab().toImage();
    dialog.setLine2("/music/short.mp3");
    EXPECT_NE(line2->grab().toImage(), drawn);
}

// A main window whose titles font is bold and `pixels` high.
class TitlesFont : public MainWindowLink {
public:
    explicit TitlesFont(int pixels) : pixels_(pixels) {}
    LOGFONT fontTitles() override {
        LOGFONT font;
        font.lfHeight = -pixels_;
        font.lfWeight = 700;
        return font;
    }
    RECT lastLayoutRect() override { return RECT{0, 0, 640, 480}; }
    void navWindowOpened(CWnd*) override {}
    void navWindowClosed(CWnd*) override {}

private:
    int pixels_;
};

TEST(CProgressDlgTest, LabelsTakeTheTitlesFontOrTheBuiltInOne) {
    TitlesFont mainWindow(17);
    struct Case {
        MainWindowLink* link;
        int pixels;
        int weight;
    };
    for (const Case& c : {Case{nullptr, 12, 400}, Case{&mainWindow, 17, 700}}) {
        MainWindowLink* previous = setMainWindowLink(c.link);
        CProgressDlg dialog(nullptr, FALSE, FALSE);
        dialog.finish();
        EXPECT_EQ(dialog.DoModal(), 0);
        setMainWindowLink(previous);
        for (const char* id : {"586", "585", "584"}) {
            const QFont font = dialog.findChild<QWidget*>(id)->font();
            EXPECT_EQ(font.pixelSize(), c.pixels) << id;
            EXPECT_EQ(font.weight(), c.weight) << id;
        }
    }
}

TEST(CProgressDlgTest, LinesGrowWithATallTitlesFontAndNothingOverlaps) {
    TitlesFont mainWindow(30);
    CProgressDlg plain(nullptr, FALSE, FALSE);
    plain.finish();
    plain.DoModal();
    MainWindowLink* previous = setMainWindowLink(&mainWindow);
    CProgressDlg tall(nullptr, FALSE, FALSE);
    tall.finish();
    tall.DoModal();
    setMainWindowLink(previous);
    int below = 0;
    for (const char* id : {"586", "585", "584", "583"}) {
        const QWidget* line = tall.findChild<QWidget*>(id);
        if (std::string(id) != "583") {
            const QFontMetrics metrics(line->font());
            EXPECT_GE(line->height(), metrics.height()) << id;
        }
        EXPECT_GE(line->y(), below) << id;
        below = line->geometry().bottom() + 1;
        EXPECT_LE(below, tall.height()) << id;
    }
    EXPECT_GT(tall.height(), plain.height());
    // The built-in font keeps the places as they were laid out.
    EXPECT_EQ(plain.findChild<QWidget*>("583")->y(), dluY(64));
    EXPECT_EQ(plain.height(), dluY(87));
}

TEST(CProgressDlgTest, FactoryMakesWindowedDialogs) {
    const std::unique_ptr<ProgressDialog> made = CProgressDlg::factory()(TRUE);
    auto* dialog = dynamic_cast<CProgressDlg*>(made.get());
    ASSERT_NE(dialog, nullptr);
    EXPECT_EQ(dialog->allowAbort, TRUE);
    EXPECT_EQ(dialog->size(), QSize(375 * 6 / 4, 87 * 13 / 8));
}

}  // namespace
