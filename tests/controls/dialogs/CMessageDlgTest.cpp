/*
 * Checks the message box from its layout up to the AppMessageBox call: its size, the choice
 * between the plain edit "244" and the scrolling edit "431", tab stops, end codes, remote keys,
 * focus and the thread it runs on. Layout tests build a CMessageDlg from a request and show it
 * without a modal loop. The others set a whenModal handler before the blocking call, and that
 * handler has to end the box. Tests that need a main window or AppMessageBox install a link or a
 * prompter through a scoped object.
 */
#include "controls/dialogs/CMessageDlg.h"

#include <gtest/gtest.h>

#include <QApplication>
#include <QEventLoop>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QScrollBar>
#include <QSizeGrip>
#include <QTest>
#include <QTextBlock>
#include <QThread>
#include <QVBoxLayout>
#include <atomic>
#include <thread>

#include "controls/window/MainWindowLink.h"
#include "controls/window/QtPrompter.h"
#include "controls/window/WinMapping.h"
#include "tests/controls/ModalDriver.h"
#include "tests/support/Wait.h"

namespace {

// Hands out a font and a rectangle that the test sets, and records the windows reported as opened
// and closed, in order. The pointers serve for counting and comparing; a box may be gone by the
// time a test looks at them.
class FakeMainWindow : public MainWindowLink {
public:
    LOGFONT fontTitles() override { return font; }
    RECT lastLayoutRect() override { return rect; }
    void navWindowOpened(CWnd* window) override { opened.push_back(window); }
    void navWindowClosed(CWnd* window) override { closed.push_back(window); }

    LOGFONT font;
    // The same 640 x 480 that bounds a box when there is no main window.
    RECT rect{0, 0, 640, 480};
    std::vector<CWnd*> opened;
    std::vector<CWnd*> closed;
};

// Puts the former link back when the test ends, also when an ASSERT leaves it early. Declare it
// after the FakeMainWindow it points to, so that the link is restored before that object is
// destroyed.
class ScopedLink {
public:
    explicit ScopedLink(MainWindowLink* link) : previous_(setMainWindowLink(link)) {}
    ~ScopedLink() { setMainWindowLink(previous_); }

private:
    MainWindowLink* previous_;
};

MessageBoxRequest request(const CString& text, BOOL showCancel = FALSE, int tabWidth = 0) {
    MessageBoxRequest box;
    box.caption = "Test";
    box.title = "Jukovant Test";
    box.text = text;
    box.showCancel = showCancel;
    box.tabWidth = tabWidth;
    return box;
}

// The separator goes between the lines and not after the last, so the text has exactly count
// lines: repeated("y", 3) gives "y\r\ny\r\ny". A count of 0 gives an empty text.
CString repeated(const char* line, int count, const char* separator = "\r\n") {
    CString text;
    for (int i = 0; i < count; ++i) {
        if (i > 0)
            text += separator;
        text += line;
    }
    return text;
}

struct Shown {
    QSize size;
    QString edit;
};

// The size and visible edit of a box as it first shows.
Shown showBox(const MessageBoxRequest& box) {
    CMessageDlg dialog(box);
    dialog.show();
    // Size and name are copied out because the dialog and its edits end with this function.
    Shown shown{dialog.size(), dialog.currentEdit()->objectName()};
    EXPECT_TRUE(dialog.currentEdit()->isVisible());
    dialog.hide();
    return shown;
}

TEST(CMessageDlgTest, ShortTextKeepsTemplateSizeInPlainEdit) {
    CMessageDlg dialog(request("Hello"));
    dialog.show();
    EXPECT_EQ(dialog.size(), QSize(dluX(140), dluY(64)));
    EXPECT_EQ(dialog.minimumBoxSize(), dialog.size());
    auto* plain = dialog.findChild<QPlainTextEdit*>("244");
    // Both edits exist in every box with the same settings for reading; the layout decides which
    // one is shown.
    auto* scroll = dialog.findChild<QPlainTextEdit*>("431");
    ASSERT_TRUE(plain && scroll);
    EXPECT_EQ(dialog.currentEdit(), plain);
    EXPECT_TRUE(plain->isVisible());
    EXPECT_FALSE(scroll->isVisible());
    EXPECT_EQ(plain->toPlainText(), "Hello");
    EXPECT_EQ(plain->frameShape(), QFrame::NoFrame);
    EXPECT_EQ(scroll->verticalScrollBarPolicy(), Qt::ScrollBarAlwaysOn);
    EXPECT_TRUE(plain->isReadOnly() && scroll->isReadOnly());
}

TEST(CMessageDlgTest, TextBeyondTheBoundShowsScrollEdit) {
    // No main window: the bound is 640 x 480, and a text beyond it gets 100 pixels less.
    const Shown wide = showBox(request(CString('x', 400)));
    EXPECT_EQ(wide.size.width(), 540);
    EXPECT_EQ(wide.edit, "431");

    // 80 short lines are too tall but not too wide, so just the height is cut, 480 - 100 = 380,
    // and the width stays at the template's. The two directions are bounded separately.
    const Shown tall = showBox(request(repeated("line", 80)));
    EXPECT_EQ(tall.size.height(), 380);
    EXPECT_EQ(tall.size.width(), dluX(140));
    EXPECT_EQ(tall.edit, "431");
}

TEST(CMessageDlgTest, ComputedSizeIsKeptUpToTheMainWindowsSize) {
    FakeMainWindow mainWindow;
    ScopedLink link(&mainWindow);
    // One line of 60 characters and 12 short ones outgrow the template both ways. The size in
    // pixels depends on the font, so it is first measured under a bound too large to matter and
    // the cases are built from the result.
    const MessageBoxRequest box = request(CString('x', 60) + "\r\n" + repeated("y", 12));
    mainWindow.rect = RECT{0, 0, 10000, 10000};
    const Shown free = showBox(box);
    ASSERT_GT(free.size.width(), dluX(140));
    ASSERT_GT(free.size.height(), dluY(64));
    EXPECT_EQ(free.edit, "244");

    struct Case {
        int boundWidth;
        int boundHeight;
        QSize expected;
    };
    const QSize computed = free.size;
    // A box exactly as large as the bound still fits. One pixel less and it drops to the bound
    // less 100: with a bound of width - 1 it becomes width - 101, while the other direction keeps
    // its computed size.
    const Case cases[] = {
        {computed.width(), computed.height(), computed},
        {computed.width() + 99, computed.height() + 99, computed},
        {computed.width() - 1, computed.height() + 5000,
         QSize(computed.width() - 101, computed.height())},
        {computed.width() + 5000, computed.height() - 1,
         QSize(computed.width(), computed.height() - 101)},
        // A bound so small that bound - 100 is below the template: the template wins.
        {150, 120, QSize(dluX(140), dluY(64))},
    };
    for (const Case& c : cases) {
        // The rectangle does not start at 0, so the bound has to come from right - left and bottom
        // - top. For the width 150 that is 450 - 300; taking right alone would give 450.
        mainWindow.rect = RECT{300, 200, 300 + c.boundWidth, 200 + c.boundHeight};
        EXPECT_EQ(showBox(box).size, c.expected) << c.boundWidth << " x " << c.boundHeight;
    }
}

TEST(CMessageDlgTest, TitleIsProductNameBlankAndCaption) {
    QtPrompter prompter;
    ScopedPrompter scoped(prompter);
    // An empty caption still leaves the blank after the product name.
    const std::pair<const char*, QString> cases[] = {
        {"Confirmation", "Jukovant Confirmation"},
        {"", "Jukovant "},
    };
    for (const auto& [caption, title] : cases) {
        QString shownTitle;
        whenModal<CMessageDlg>([&shownTitle](CMessageDlg& box) {
            shownTitle = box.windowTitle();
            box.navSelect();
        });
        EXPECT_EQ(AppMessageBox(caption, "text", FALSE, FALSE, 0), 1);
        EXPECT_EQ(shownTitle, title);
    }
}

TEST(CMessageDlgTest, EndCodesOfKeysButtonsAndRemote) {
    struct Case {
        const char* name;
        BOOL showCancel;
        std::function<void(CMessageDlg&)> act;
        int expected;
    };
    // Makes an action that clicks the button with the given name. The id is captured by value
    // because the action runs after this lambda has returned; it points to a literal, which stays
    // valid.
    const auto button = [](const char* id) {
        return [id](CMessageDlg& box) {
            QTest::mouseClick(box.findChild<QPushButton*>(id), Qt::LeftButton);
        };
    };
    // The box ends with 1 for OK and 0 for everything that declines. Esc gives 0 even where no
    // Cancel button is offered, and Enter counts as OK although it is sent to the edit, which is
    // read-only and must not swallow it.
    const Case cases[] = {
        {"Esc without Cancel", FALSE, [](CMessageDlg& b) { QTest::keyClick(&b, Qt::Key_Escape); },
         0},
        {"Esc with Cancel", TRUE, [](CMessageDlg& b) { QTest::keyClick(&b, Qt::Key_Escape); }, 0},
        {"Enter", FALSE, [](CMessageDlg& b) { QTest::keyClick(b.currentEdit(), Qt::Key_Return); },
         1},
        {"OK button", TRUE, button("531"), 1},
        {"Cancel button", TRUE, button("346"), 0},
        {"remote Select", FALSE, [](CMessageDlg& b) { b.navSelect(); }, 1},
        {"remote Exit", TRUE, [](CMessageDlg& b) { b.navExit(); }, 0},
    };
    for (const Case& c : cases) {
        CMessageDlg box(request("question", c.showCancel));
        bool cancelShown = false;
        bool cancelEnabled = false;
        whenModal<CMessageDlg>([&](CMessageDlg& shown) {
            auto* cancel = shown.findChild<QPushButton*>("346");
            cancelShown = cancel->isVisible();
            cancelEnabled = cancel->isEnabled();
            c.act(shown);
        });
        EXPECT_EQ(box.DoModal(), c.expected) << c.name;
        // Without Cancel the button still exists, as the handler looks it up in every case, but it
        // must be both hidden and disabled.
        EXPECT_EQ(cancelShown, c.showCancel != FALSE) << c.name;
        EXPECT_EQ(cancelEnabled, c.showCancel != FALSE) << c.name;
    }
}

TEST(CMessageDlgTest, RemoteArrowsScrollTheVisibleEdit) {
    // 100 lines of 300 characters go beyond the bound both ways, so both scroll bars have room to
    // move.
    CMessageDlg box(request(repeated(CString('m', 300), 100)));
    box.show();
    QPlainTextEdit* edit = box.currentEdit();
    ASSERT_EQ(edit->objectName(), "431");
    const int character = QFontMetrics(edit->font()).averageCharWidth();
    box.navDown();
    // The vertical bar of a QPlainTextEdit counts lines, so one press moves 5 lines; down, down,
    // up ends at 5 again. The horizontal bar counts pixels, so its step is 10 average character
    // widths: two presses right give 20, one left brings it back to 10.
    EXPECT_EQ(edit->verticalScrollBar()->value(), 5);
    box.navDown();
    box.navUp();
    EXPECT_EQ(edit->verticalScrollBar()->value(), 5);
    box.navRight();
    box.navRight();
    EXPECT_EQ(edit->horizontalScrollBar()->value(), 20 * character);
    box.navLeft();
    EXPECT_EQ(edit->horizontalScrollBar()->value(), 10 * character);
}

TEST(CMessageDlgTest, TabStopsAlignColumnsInBothEdits) {
    // Short enough for the plain edit, then long enough for the scroll edit.
    const CString columns = "a\tfirst\r\nabcdef\tsecond";
    const CString manyColumns = columns + "\r\n" + repeated("abc\tthird", 60);
    for (const CString& text : {columns, manyColumns}) {
        CMessageDlg box(request(text, FALSE, 60));
        box.show();
        QPlainTextEdit* edit = box.currentEdit();
        EXPECT_EQ(box.findChild<QPlainTextEdit*>("244")->tabStopDistance(), dluX(60));
        EXPECT_EQ(box.findChild<QPlainTextEdit*>("431")->tabStopDistance(), dluX(60));
        QTextCursor first(edit->document()->findBlockByNumber(0));
        // Position 2 is the "f" of "first", behind "a" and the tab; position 7 in the next line is
        // the "s" of "second", behind "abcdef" and the tab. Both must start at the same x.
        first.setPosition(first.block().position() + 2);
        QTextCursor second(edit->document()->findBlockByNumber(1));
        second.setPosition(second.block().position() + 7);
        EXPECT_EQ(edit->cursorRect(first).left(), edit->cursorRect(second).left())
            << edit->objectName().toStdString();
        // The shared column has to lie beyond the longest first cell, or the texts would line up
        // while overlapping it.
        EXPECT_GT(edit->cursorRect(first).left(),
                  QFontMetrics(edit->font()).horizontalAdvance("abcdef"));
    }
}

TEST(CMessageDlgTest, StaysAtLeastTemplateSizeWithGripInTheCorner) {
    CMessageDlg box(request("Hello"));
    box.show();
    auto* grip = box.findChild<QSizeGrip*>();
    ASSERT_NE(grip, nullptr);
    EXPECT_TRUE(grip->isVisible());
    // expandedTo takes the larger value in each direction on its own, so a size too small one way
    // is raised there and keeps what was asked for in the other.
    for (const QSize wanted : {QSize(50, 40), QSize(500, 300), QSize(100, 400)}) {
        box.resize(wanted);
        EXPECT_EQ(box.size(), wanted.expandedTo(box.minimumBoxSize()));
        EXPECT_EQ(grip->geometry().bottomRight(), box.rect().bottomRight());
        // The OK button stays inside the box, above the bottom margin.
        EXPECT_EQ(box.findChild<QPushButton*>("531")->geometry().bottom(), box.height() - 11);
    }
}

TEST(CMessageDlgTest, MainWindowGetsFontAndActiveWindowBack) {
    FakeMainWindow mainWindow;
    // A negative lfHeight gives the character height in pixels, which is why the font of the edit
    // is expected at pixelSize 20.
    mainWindow.font.lfHeight = -20;
    mainWindow.font.lfWeight = 700;
    std::strcpy(mainWindow.font.lfFaceName, "DejaVu Sans");
    ScopedLink link(&mainWindow);
    QtPrompter prompter;
    ScopedPrompter scoped(prompter);

    QFont shownFont;
    CWnd* shownBox = nullptr;
    whenModal<CMessageDlg>([&](CMessageDlg& box) {
        shownFont = box.currentEdit()->font();
        shownBox = &box;
        // Looked at while the box is up: the main window must know of it by now and must not have
        // been told that it closed.
        EXPECT_EQ(mainWindow.opened.size(), 1u);
        EXPECT_TRUE(mainWindow.closed.empty());
        box.navExit();
    });
    EXPECT_EQ(AppMessageBox("Error", "text", FALSE, TRUE, 0), 0);
    EXPECT_EQ(shownFont.pixelSize(), 20);
    EXPECT_TRUE(shownFont.fixedPitch());
    ASSERT_EQ(mainWindow.opened.size(), 1u);
    ASSERT_EQ(mainWindow.closed.size(), 1u);
    EXPECT_EQ(mainWindow.opened[0], shownBox);
    EXPECT_EQ(mainWindow.closed[0], shownBox);
}

TEST(CMessageDlgTest, FocusGoesBackToTheWidgetThatHadIt) {
    QWidget window;
    auto* layout = new QVBoxLayout(&window);
    auto* first = new QLineEdit(&window);
    auto* second = new QLineEdit(&window);
    layout->addWidget(first);
    layout->addWidget(second);
    window.show();
    window.activateWindow();
    // Activation comes from the window system some time after the request, and focusWidget()
    // reports no widget of this window before that.
    ASSERT_TRUE(QTest::qWaitForWindowActive(&window, kWaitMs));
    second->setFocus();
    ASSERT_EQ(QApplication::focusWidget(), second);

    QtPrompter prompter;
    ScopedPrompter scoped(prompter);
    bool focusLeft = false;
    whenModal<CMessageDlg>([&](CMessageDlg& box) {
        // The focus must really have left second while the box is up. Otherwise the check after
        // the call would pass without anything having been given back.
        focusLeft =
            QTest::qWaitFor([second] { return QApplication::focusWidget() != second; }, kWaitMs);
        box.navSelect();
    });
    EXPECT_EQ(AppMessageBox("Notice", "text", FALSE, FALSE, 0), 1);
    EXPECT_TRUE(focusLeft);
    EXPECT_TRUE(
        QTest::qWaitFor([second] { return QApplication::focusWidget() == second; }, kWaitMs));

    // A widget that went away while the box was up is left alone (the sanitizer run would
    // catch a use after free).
    first->setFocus();
    // first must hold the focus when the box opens, so that it is the widget to return to and its
    // deletion in the handler matters.
    ASSERT_TRUE(QTest::qWaitFor([first] { return QApplication::focusWidget() == first; }, kWaitMs));
    whenModal<CMessageDlg>([first](CMessageDlg& box) {
        delete first;
        box.navSelect();
    });
    EXPECT_EQ(AppMessageBox("Notice", "text", FALSE, FALSE, 0), 1);
}

TEST(CMessageDlgTest, BoxAskedOnWorkerThreadIsShownByTheGuiThread) {
    QtPrompter prompter;
    ScopedPrompter scoped(prompter);
    QThread* boxThread = nullptr;
    whenModal<CMessageDlg>([&boxThread](CMessageDlg& box) {
        boxThread = QThread::currentThread();
        box.navExit();
    });
    // The GUI thread has to keep handling events while the worker waits for its answer. Joining
    // the worker right away would block both threads, as the box could not be shown.
    QEventLoop loop;
    // Starts at -1, which is neither of the end codes 0 and 1, so a missing answer cannot pass for
    // a real one.
    std::atomic<int> answer{-1};
    std::thread worker([&] {
        answer = AppMessageBox("Store error", "text", FALSE, TRUE, 0);
        // Queued, so that quit runs on the thread the loop belongs to and not on the worker.
        QMetaObject::invokeMethod(&loop, &QEventLoop::quit, Qt::QueuedConnection);
    });
    QTimer::singleShot(10000, &loop, &QEventLoop::quit);
    loop.exec();
    // The worker refers to loop and answer on this stack, so it must have finished before they go
    // away.
    worker.join();
    EXPECT_EQ(answer.load(), 0);
    EXPECT_EQ(boxThread, QApplication::instance()->thread());
}

}  // namespace
