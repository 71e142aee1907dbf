/*
 * Exercises a list box that paints its own rows and scroll strip, from the strip geometry and the
 * row store up to painting, keys, wheel and mouse. The callbacks are plain functions that write
 * into the running test's CallbackLog through one global pointer, set in SetUp and cleared in
 * TearDown. makeList builds a list exactly a given number of rows high, so a test knows when the
 * scroll bar must appear. Notices of moved rows are posted to the owner, so the queue is drained
 * before they are read. Held buttons and typing pauses run on a ManualClock.
 */
#include "controls/widgets/CSkinListBox.h"

#include <gtest/gtest.h>

#include <QApplication>
#include <QCoreApplication>
#include <QFontMetrics>
#include <QKeyEvent>
#include <QMouseEvent>
#include <QPainter>
#include <QPushButton>
#include <QVBoxLayout>
#include <QWheelEvent>
#include <cstring>
#include <memory>
#include <string>
#include <vector>

#include "controls/widgets/ListRowModel.h"
#include "controls/widgets/SkinScrollStrip.h"
#include "controls/window/AppMessages.h"
#include "controls/window/ManualClock.h"
#include "controls/window/WinMapping.h"
#include "controls/window/WindowCallbacks.h"
#include "tests/support/LogCapture.h"
#include "tests/support/TempDir.h"

namespace {

constexpr COLORREF kBgNormal = RGB(10, 20, 30);
constexpr COLORREF kBgHigh = RGB(200, 100, 0);
constexpr COLORREF kBgSel = RGB(0, 0, 220);
constexpr COLORREF kFgNormal = RGB(250, 250, 250);
constexpr COLORREF kFgHigh = RGB(0, 0, 0);
constexpr COLORREF kFgSel = RGB(255, 255, 0);

// What the callback slots were called with; the slots are plain function pointers.
struct CallbackLog {
    std::vector<std::string> shown;                    // slot 5
    std::vector<std::pair<std::string, DWORD>> hints;  // slot 15
    int inputFlags = 0;                                // slot 8
    int refillResult = 0;                              // slot 14
    CWnd* owner = nullptr;                             // slot 12
    std::vector<std::string> wheelCalls;
};
// Lambdas that become plain function pointers cannot capture, so they find the log here. It is
// null outside a running fixture test, and the callbacks must not be called then.
CallbackLog* callLog = nullptr;

// The windows the wheel reaches through the records: each notes its name in the call log.
struct NamedWheelListener : WheelListener {
    explicit NamedWheelListener(const char* name) : name(name) {}
    void wheelMoved() override;
    const char* name;
};
NamedWheelListener mainWindowListener("main");
NamedWheelListener playlistEditorListener("editor");
WheelListener* const kMainWindow = &mainWindowListener;
WheelListener* const kPlaylistEditor = &playlistEditorListener;
void NamedWheelListener::wheelMoved() {
    callLog->wheelCalls.push_back(name);
}

// The lambdas read callLog when they are called, so a test can change the owner or the refill
// answer after the list is built. showSongHint is not filled in; the one test that needs it does
// so itself.
WindowCallbacks fullCallbacks() {
    WindowCallbacks callbacks;
    callbacks.showMessage = [](CString text) { callLog->shown.push_back(text.str()); };
    callbacks.setInputFlag = [](int) { ++callLog->inputFlags; };
    callbacks.getOwnerWindow = []() { return callLog->owner; };
    callbacks.refillList = []() { return callLog->refillResult; };
    callbacks.getMainWindow = []() { return kMainWindow; };
    callbacks.getPlaylistEditor = []() { return kPlaylistEditor; };
    return callbacks;
}

// QWidget stands first among the bases because it must be constructed before CWnd is given the
// pointer to it.
class RecordingOwner : public QWidget, public CWnd {
public:
    RecordingOwner() : CWnd(this) {}
    std::vector<AppMessage> posts;

protected:
    LRESULT onAppMessage(const AppMessage& message) override {
        posts.push_back(message);
        return 0;
    }
};

// The list with its focus decided by the test and its row painting counted.
class TestListBox : public CSkinListBox {
public:
    using CSkinListBox::CSkinListBox;
    bool focus = false;
    int rowsDrawn = 0;

protected:
    bool listHasFocus() const override { return focus; }
    void drawItem(QPainter& dc, int index, const QRect& rect, bool selected,
                  bool focused) override {
        // Counts first and then draws as usual, so one test can check both the count and the
        // pixels.
        ++rowsDrawn;
        CSkinListBox::drawItem(dc, index, rect, selected, focused);
    }
};

// Posted messages are delivered first, then whatever else is waiting is handled, repaints
// included.
void drain() {
    QCoreApplication::sendPostedEvents();
    QCoreApplication::processEvents();
}

// `buttons` is the state after the event: a press or a drag passes the left button, a release
// passes none. For moves the changed button is left out, as Qt does it.
void sendMouse(QWidget* widget, QEvent::Type type, QPoint point, Qt::MouseButtons buttons,
               Qt::MouseButton button = Qt::LeftButton) {
    QMouseEvent event(type, QPointF(point), QPointF(widget->mapToGlobal(point)),
                      type == QEvent::MouseMove ? Qt::NoButton : button, buttons, Qt::NoModifier);
    QCoreApplication::sendEvent(widget, &event);
}

void sendKey(QWidget* widget, int key, Qt::KeyboardModifiers modifiers = Qt::NoModifier,
             const QString& text = QString()) {
    QKeyEvent event(QEvent::KeyPress, key, modifiers, text);
    QCoreApplication::sendEvent(widget, &event);
}

// The delta is in Qt's wheel units, 120 to a notch; a negative one scrolls down.
void sendWheel(QWidget* widget, int delta) {
    QWheelEvent event(QPointF(5, 5), QPointF(widget->mapToGlobal(QPoint(5, 5))), QPoint(),
                      QPoint(0, delta), Qt::NoButton, Qt::NoModifier, Qt::NoScrollPhase, false);
    QCoreApplication::sendEvent(widget, &event);
}

// Every call paints the whole widget anew, and so also runs the callbacks that belong to painting.
QRgb pixelAt(QWidget& widget, int x, int y) {
    return widget.grab().toImage().convertToFormat(QImage::Format_RGB32).pixel(x, y);
}

class CSkinListBoxTest : public ::testing::Test {
protected:
    void SetUp() override {
        callLog = &log;
        callbacks = fullCallbacks();
        log.owner = &owner;
    }
    void TearDown() override { callLog = nullptr; }

    // A list of `rows` rows "row N" in DejaVu Sans at 13 pixels, sized for `fit` whole rows,
    // with the test colours, the built-in scroll images (16 x 16) and no frame. The height of
    // its rows, as the font makes it, in rowHeight.
    std::unique_ptr<TestListBox> makeList(int rows, int fit = 5, WindowCallbacks* record = nullptr,
                                          BOOL report = 1) {
        auto list = std::make_unique<TestListBox>(1, "songs", report, record);
        LOGFONT font;
        font.lfHeight = -13;
        std::strcpy(font.lfFaceName, "DejaVu Sans");
        list->setFont(&font);
        // Read after setFont, since the font decides the row height and the resize below depends
        // on it.
        rowHeight = list->GetItemHeight();
        list->setColors(kBgNormal, kBgHigh, kBgSel, kFgNormal, kFgHigh, kFgSel, 0, 0, 0, 0, 0);
        // Null names choose the built-in images, which keeps the strip geometry known without any
        // skin files.
        list->loadScrollBitmaps(1, nullptr, 0, nullptr, 0, nullptr, 0, nullptr, 0);
        // Exactly `fit` rows high with nothing to spare, so row number fit + 1 is the one that
        // brings up the scroll bar.
        list->resize(120, fit * rowHeight);
        for (int i = 0; i < rows; ++i)
            list->AddString(CString("row ") + CString(std::to_string(i)));
        return list;
    }

    CallbackLog log;
    WindowCallbacks callbacks;
    RecordingOwner owner;
    int rowHeight = 0;
};

TEST(SkinScrollStripTest, PartsLieInOrderDownTheStrip) {
    // The area ends at x = 102, so a bar 16 wide starts at 86. Two arrows leave 200 - 32 = 168 for
    // the track, and the thumb can travel 168 - 16 = 152.
    const SkinScrollStrip strip = SkinScrollStrip::layout(QRect(2, 2, 100, 200), 16, 16);
    EXPECT_EQ(strip.bar, QRect(86, 2, 16, 200));
    EXPECT_EQ(strip.upArrow, QRect(86, 2, 16, 16));
    EXPECT_EQ(strip.downArrow, QRect(86, 186, 16, 16));
    EXPECT_EQ(strip.track, QRect(86, 18, 16, 168));
    EXPECT_EQ(strip.travel, 152);
    EXPECT_EQ(strip.thumb, QRect(86, 18, 16, 16));
    EXPECT_EQ(strip.pageUp.height(), 0);
    EXPECT_EQ(strip.pageDown, QRect(86, 34, 16, 152));
}

TEST(SkinScrollStripTest, ThumbFollowsTheListAndStaysOnTheTrack) {
    const SkinScrollStrip strip = SkinScrollStrip::layout(QRect(0, 0, 16, 200), 16, 16);
    const QRect& track = strip.track;  // 16..184, travel 152
    struct Case {
        int top, count, visible, thumbTop;
    } cases[] = {
        {0, 100, 10, 16},     {90, 100, 10, 16 + 152},  {45, 100, 10, 16 + 76},
        {1, 100, 10, 16 + 1}, {500, 100, 10, 16 + 152}, {3, 5, 10, 16},
        {2, 12, 12, 16},      {-4, 100, 10, 16},
    };
    // With 100 rows and 10 in view the top row goes from 0 to 90. Row 45 gives 45 * 152 / 90 = 76
    // below the track top; row 1 gives 1.69, cut to 1. Tops outside the range are clamped, and
    // when all rows fit the thumb stays at the track top.
    for (const Case& c : cases)
        EXPECT_EQ(SkinScrollStrip::thumbTopForList(track, strip.travel, c.top, c.count, c.visible),
                  c.thumbTop)
            << c.top << " of " << c.count;
}

TEST(SkinScrollStripTest, DraggedThumbGivesTheTopRowFromTheTrackTop) {
    const SkinScrollStrip strip = SkinScrollStrip::layout(QRect(0, 0, 16, 200), 16, 16);
    struct Case {
        int thumbTop, count, visible, top;
    } cases[] = {
        {16, 100, 10, 0},  {16 + 76, 100, 10, 45}, {16 + 152, 100, 10, 90}, {500, 100, 10, 90},
        {-20, 100, 10, 0}, {16 + 152, 10, 10, 0},  {16 + 152, 3, 10, 0},
    };
    // The reverse calculation: a thumb 76 below the track top gives 76 * 90 / 152 = 45. Positions
    // off the track are clamped, and lists with no more rows than fit give 0.
    for (const Case& c : cases)
        EXPECT_EQ(SkinScrollStrip::topIndexForThumb(strip.track, strip.travel, c.thumbTop, c.count,
                                                    c.visible),
                  c.top)
            << c.thumbTop;
    // A strip too short for the thumb to travel: no division by zero, the first row.
    const SkinScrollStrip shortStrip = SkinScrollStrip::layout(QRect(0, 0, 16, 40), 16, 16);
    // 40 less two arrows leaves a track of 8, and the thumb of 16 makes the travel -8. Both
    // conversions must cope with a travel that is zero or negative.
    EXPECT_LE(shortStrip.travel, 0);
    EXPECT_EQ(SkinScrollStrip::topIndexForThumb(shortStrip.track, shortStrip.travel, 30, 100, 2),
              0);
    EXPECT_EQ(SkinScrollStrip::thumbTopForList(shortStrip.track, shortStrip.travel, 50, 100, 2),
              shortStrip.track.top());
}

TEST(SkinScrollStripTest, HitsAreTestedArrowsFirst) {
    SkinScrollStrip strip = SkinScrollStrip::layout(QRect(0, 0, 16, 200), 16, 16);
    // Only the thumb is moved; the page areas above and below it have to follow, as the cases
    // check.
    strip.placeThumb(100);
    struct Case {
        int y, part;
    } cases[] = {{0, SB_LINEUP},     {15, SB_LINEUP},      {16, SB_PAGEUP},
                 {99, SB_PAGEUP},    {100, SB_THUMBTRACK}, {115, SB_THUMBTRACK},
                 {116, SB_PAGEDOWN}, {183, SB_PAGEDOWN},   {184, SB_LINEDOWN},
                 {199, SB_LINEDOWN}, {200, kNoScrollPart}};
    // Each part includes its first pixel and leaves out its end: the thumb at 100 covers 100 to
    // 115, and the lower arrow starts at 200 - 16 = 184.
    for (const Case& c : cases) EXPECT_EQ(strip.hitTest(QPoint(8, c.y)), c.part) << c.y;
    EXPECT_EQ(strip.hitTest(QPoint(16, 50)), kNoScrollPart);
    // Arrows that overlap on a short strip: the up arrow wins.
    const SkinScrollStrip squeezed = SkinScrollStrip::layout(QRect(0, 0, 16, 20), 16, 16);
    // The upper arrow covers 0 to 15 and the lower one 4 to 19. Point 10 lies in both, point 18
    // only in the lower.
    EXPECT_EQ(squeezed.hitTest(QPoint(8, 10)), SB_LINEUP);
    EXPECT_EQ(squeezed.hitTest(QPoint(8, 18)), SB_LINEDOWN);
}

TEST_F(CSkinListBoxTest, RowCallsFollowListBoxRules) {
    auto list = makeList(0);
    EXPECT_EQ(list->AddString("b"), 0);
    // The rows grow from b to a, b. Index -1 then appends d at 2, and inserting c at 2 pushes d on
    // to 3. An index past the end is refused.
    EXPECT_EQ(list->InsertString(0, "a"), 0);
    EXPECT_EQ(list->InsertString(-1, "d"), 2);
    EXPECT_EQ(list->InsertString(2, "c"), 2);
    EXPECT_EQ(list->InsertString(9, "x"), LB_ERR);
    ASSERT_EQ(list->GetCount(), 4);
    CString text = "kept";
    // A failed call leaves the caller's text untouched; a successful one returns the length of the
    // text, here 1.
    EXPECT_EQ(list->GetText(4, text), LB_ERR);
    EXPECT_EQ(text, "kept");
    EXPECT_EQ(list->GetText(2, text), 1);
    EXPECT_EQ(text, "c");

    // A whole pointer must survive the round trip, so item data may not be cut to 32 bits on the
    // way.
    const auto pointer = reinterpret_cast<DWORD_PTR>(&text);
    EXPECT_EQ(list->SetItemData(3, pointer), 0);
    EXPECT_EQ(list->GetItemData(3), pointer);
    EXPECT_EQ(list->SetItemData(4, 1), LB_ERR);
    // The error value is also a possible datum: a row that holds -1 cannot be told from a bad
    // index by this call alone.
    EXPECT_EQ(list->GetItemData(-1), static_cast<DWORD_PTR>(LB_ERR));

    EXPECT_EQ(list->GetCurSel(), -1);
    // The selection belongs to a row, not to an index: inserting above moves it from 2 to 3,
    // deleting above brings it back to 2, and deleting the row itself clears it. DeleteString
    // returns the number of rows left.
    EXPECT_EQ(list->SetCurSel(2), 2);
    EXPECT_EQ(list->InsertString(0, "first"), 0);
    EXPECT_EQ(list->GetCurSel(), 3) << "the selection stays on its row";
    EXPECT_EQ(list->DeleteString(1), 4);
    EXPECT_EQ(list->GetCurSel(), 2);
    EXPECT_EQ(list->DeleteString(2), 3);
    EXPECT_EQ(list->GetCurSel(), -1) << "deleting the selected row leaves none";
    EXPECT_EQ(list->DeleteString(3), LB_ERR);
    EXPECT_EQ(list->SetCurSel(7), LB_ERR);
    EXPECT_EQ(list->GetCurSel(), -1);
    list->ResetContent();
    EXPECT_EQ(list->GetCount(), 0);
    EXPECT_EQ(list->GetTopIndex(), 0);
}

TEST(ListRowModelTest, TextsSurviveTheSqueezeAfterManyDeletes) {
    ListRowModel rows;
    auto textOf = [](int i) { return "song " + std::to_string(i) + std::string(40, 'x'); };
    for (int i = 0; i < 6000; ++i) ASSERT_EQ(rows.add(CString(textOf(i))), i);
    // Data and selection are put on the last row, so every removal from the front has to shift
    // them: 5999 - 4500 = 1499.
    rows.setData(5999, 5999);
    rows.select(5999);
    const size_t before = rows.heapBytes();
    for (int i = 0; i < 4500; ++i) rows.remove(0);
    ASSERT_EQ(rows.count(), 1500);
    EXPECT_LT(rows.heapBytes(), before) << "deleted texts were squeezed out";
    EXPECT_EQ(rows.selection(), 1499);
    EXPECT_EQ(rows.data(1499), 5999u);
    EXPECT_EQ(rows.text(1499), textOf(5999));
    // Row 0 is now the former row 4500. Every text is compared, because a squeeze that left one
    // row pointing at the old place would spoil just that row.
    for (int row = 0; row < 1500; ++row) ASSERT_EQ(rows.text(row), textOf(4500 + row)) << row;
}

// A row holds its font's tallest and deepest letters, accents included, whatever the font: the
// fonts are named and measured here.
TEST_F(CSkinListBoxTest, ARowHoldsTheTallestLettersOfItsFont) {
    const QString tallest = QString::fromUtf8("\xC3\x85\xC3\x89\xC7\xBA\xC5\xBD|gjpqy\xC3\xBF");
    for (const char* face : {"DejaVu Sans", "DejaVu Serif", "Noto Sans CJK JP"}) {
        for (int pixels : {11, 13, 24, 40}) {
            TestListBox list(1, "songs", 0, nullptr);
            LOGFONT font;
            font.lfHeight = -pixels;
            std::strcpy(font.lfFaceName, face);
            list.setFont(&font);
            // The yardstick is a Qt font made here by name and pixel size, not one taken from the
            // list, so a wrong font in the list cannot hide itself.
            QFont named(face);
            named.setPixelSize(pixels);
            const QRect ink = QFontMetrics(named).tightBoundingRect(tallest);
            EXPECT_GE(list.GetItemHeight(), ink.height()) << face << " " << pixels;
            // The row height never falls below the pixel size plus 3, even for a font whose
            // letters need less.
            EXPECT_GE(list.GetItemHeight(), pixels + 3) << face << " " << pixels;
        }
    }
}

TEST_F(CSkinListBoxTest, ScrollBarShowsOnlyWhenRowsDoNotFit) {
    auto list = makeList(5);
    const int height = 5 * rowHeight;
    EXPECT_FALSE(list->barShown());
    EXPECT_EQ(list->clientRect(), QRect(0, 0, 120, height));
    // Five rows filled the height exactly. The sixth brings up the bar, and its 16 pixels come off
    // the row area: 120 - 16 = 104.
    list->AddString("one more");
    EXPECT_TRUE(list->barShown());
    EXPECT_EQ(list->scrollWidth(), 16);
    EXPECT_EQ(list->clientRect(), QRect(0, 0, 104, height));

    list->setFrame3d(1);  // two rows of the frame on each side: what is left holds 4 rows
    list->DeleteString(5);
    EXPECT_TRUE(list->barShown());
    // Two pixels of frame on each side and the bar leave 120 - 4 - 16 = 100.
    EXPECT_EQ(list->clientRect(), QRect(2, 2, 100, height - 4));
}

TEST_F(CSkinListBoxTest, RowsAreDrawnInTheirColourPairs) {
    auto list = makeList(3);
    list->SetCurSel(1);
    // Column 100 lies to the right of the short row texts, so the pixel shows the background
    // alone.
    EXPECT_EQ(pixelAt(*list, 100, 2), toQRgb(kBgNormal));
    // A selected row without the focus takes the highlight pair; with the focus, further down, it
    // takes the selection pair.
    EXPECT_EQ(pixelAt(*list, 100, rowHeight + 2), toQRgb(kBgHigh));
    EXPECT_EQ(pixelAt(*list, 100, 4 * rowHeight), toQRgb(kBgNormal)) << "below the rows";
    list->focus = true;
    EXPECT_EQ(pixelAt(*list, 100, rowHeight + 2), toQRgb(kBgSel));

    // Text is drawn in the pair's text colour somewhere in the row.
    const QImage image = list->grab().toImage().convertToFormat(QImage::Format_RGB32);
    bool textSeen = false;
    for (int x = 0; x < 60 && !textSeen; ++x)
        for (int y = rowHeight; y < 2 * rowHeight; ++y)
            textSeen = textSeen || image.pixel(x, y) == toQRgb(kFgSel);
    EXPECT_TRUE(textSeen);
}

TEST_F(CSkinListBoxTest, ARowWithCharactersOfATallerFontKeepsItsBaseline) {
    // "坂" comes from a fallback font taller than the row's: the Latin text beside it must
    // sit on the same line as in a row without it, not sink and lose its lower part.
    auto list = makeList(0);
    list->AddString("Rock 0");
    list->AddString(CString("Rock 0 \xE5\x9D\x82"));
    const QImage image = list->grab().toImage().convertToFormat(QImage::Format_RGB32);
    // Both rows start with the same Latin text and neither is selected, so their first 40 columns
    // must match pixel for pixel.
    const QImage plain = image.copy(0, 0, 40, rowHeight);
    const QImage mixed = image.copy(0, rowHeight, 40, rowHeight);
    EXPECT_EQ(plain, mixed);
}

TEST_F(CSkinListBoxTest, EmptyFocusedListShowsASelectionBar) {
    auto list = makeList(0);
    EXPECT_EQ(pixelAt(*list, 50, 5), toQRgb(kBgNormal));
    list->focus = true;
    // The bar is one row high and stands where the first row would be, so a user can see the focus
    // even in a list without rows.
    EXPECT_EQ(pixelAt(*list, 50, 5), toQRgb(kBgSel));
    EXPECT_EQ(pixelAt(*list, 50, rowHeight + 2), toQRgb(kBgNormal));
}

TEST_F(CSkinListBoxTest, OnlyTheRowsInViewArePainted) {
    auto list = makeList(100000);
    list->SetTopIndex(50000);
    // Reset just before the grab, so the count belongs to a single paint.
    list->rowsDrawn = 0;
    list->grab();
    EXPECT_EQ(list->rowsDrawn, 5);
    list->resize(120, 5 * rowHeight + 3);  // a part row at the bottom is drawn too
    list->rowsDrawn = 0;
    list->grab();
    EXPECT_EQ(list->rowsDrawn, 6);
}

TEST_F(CSkinListBoxTest, RowChangesAfterAPaintAreShownAgain) {
    auto list = makeList(2);
    // The first paint is finished before any row changes, so the counts below come from repaints
    // that the changes themselves asked for.
    list->show();
    drain();
    // Done twice: a list that asked for a repaint only after its very first paint would fail on
    // the second round.
    for (const char* row : {"third", "fourth"}) {
        list->rowsDrawn = 0;
        list->AddString(row);
        list->AddString(row);
        drain();
        EXPECT_GT(list->rowsDrawn, 0) << row;
    }
    list->rowsDrawn = 0;
    list->DeleteString(0);
    drain();
    // The two rounds left six rows and one is deleted. The remaining five all fit, and exactly
    // five calls mean that one paint covered the change.
    EXPECT_EQ(list->rowsDrawn, 5);
}

TEST_F(CSkinListBoxTest, FocusedSelectionIsReportedThroughSlotFiveElseFifteen) {
    auto list = makeList(3, 5, &callbacks);
    list->SetCurSel(2);
    list->SetItemData(2, 77);
    // The report is made while painting, so each grab with the focus can add one entry to the log.
    list->grab();
    EXPECT_TRUE(log.shown.empty()) << "without the focus nothing is reported";
    list->focus = true;
    list->grab();
    EXPECT_EQ(log.shown, std::vector<std::string>{"row 2"});

    // Changed after the list was built and still followed, so the list looks into the record at
    // the time of painting. Slot 15 is used when slot 5 is empty, and it gets the row's data as
    // well.
    callbacks.showMessage = nullptr;
    callbacks.showSongHint = [](CString text, DWORD data) {
        callLog->hints.emplace_back(text.str(), data);
    };
    list->grab();
    ASSERT_EQ(log.hints.size(), 1u);
    EXPECT_EQ(log.hints[0], std::make_pair(std::string("row 2"), DWORD{77}));

    // With the report argument 0 neither slot is called, focus or not.
    auto quiet = makeList(3, 5, &callbacks, 0);
    quiet->focus = true;
    quiet->SetCurSel(0);
    quiet->grab();
    EXPECT_EQ(log.hints.size(), 1u);
}

TEST_F(CSkinListBoxTest, RefillAnswerSkipsThePaint) {
    auto list = makeList(3, 5, &callbacks);
    // A nonzero answer from the refill slot makes the paint end before any row is drawn; the next
    // paint asks again.
    log.refillResult = 1;
    list->grab();
    EXPECT_EQ(list->rowsDrawn, 0);
    log.refillResult = 0;
    list->grab();
    EXPECT_EQ(list->rowsDrawn, 3);
}

TEST_F(CSkinListBoxTest, HeldArrowRepeatsEveryHundredMillisecondsUntilReleased) {
    ManualClock clock;
    auto list = makeList(50);
    const QPoint downArrow = list->scrollStrip().downArrow.center();
    sendMouse(list.get(), QEvent::MouseButtonPress, downArrow, Qt::LeftButton);
    EXPECT_EQ(list->GetTopIndex(), 1) << "the press scrolls at once";
    // Stops one millisecond short of the repeat and then takes the last one, which pins the period
    // at exactly 100.
    clock.advance(99);
    EXPECT_EQ(list->GetTopIndex(), 1);
    clock.advance(1);
    EXPECT_EQ(list->GetTopIndex(), 2);
    // Three more periods, three more rows: 2 + 3 = 5.
    clock.advance(300);
    EXPECT_EQ(list->GetTopIndex(), 5);
    sendMouse(list.get(), QEvent::MouseButtonRelease, downArrow, Qt::NoButton);
    // The check waits one more period after the release, so a timer that ends itself on its next
    // tick passes too. The timer is known by the number of the scroll part.
    clock.advance(100);
    EXPECT_FALSE(list->hasTimer(SB_LINEDOWN));
    clock.advance(500);
    EXPECT_EQ(list->GetTopIndex(), 5);

    // A held page-down area scrolls a page each time and stops at the last page.
    const QPoint pageDown = list->scrollStrip().pageDown.center();
    sendMouse(list.get(), QEvent::MouseButtonPress, pageDown, Qt::LeftButton);
    // A page is the five rows in view, so the press takes the top from 5 to 10.
    EXPECT_EQ(list->GetTopIndex(), 10);
    clock.advance(2000);
    // Twenty repeats would go far past the end; the top stops at 50 - 5 = 45.
    EXPECT_EQ(list->GetTopIndex(), 45);
    sendMouse(list.get(), QEvent::MouseButtonRelease, pageDown, Qt::NoButton);
}

TEST_F(CSkinListBoxTest, ThumbDragIsMeasuredFromTheTrackTopAndStaysOnTheTrack) {
    auto list = makeList(50);
    list->resize(120, 80);  // track 16..64, travel 32
    // The division counts whole rows only. At a row height of 16, five rows show and 45 lie beyond
    // the page.
    const int beyond = 50 - 80 / rowHeight;  // rows beyond the page
    SkinScrollStrip strip = list->scrollStrip();
    ASSERT_EQ(strip.travel, 32);
    const QPoint grip = strip.thumb.center();
    sendMouse(list.get(), QEvent::MouseButtonPress, grip, Qt::LeftButton);
    EXPECT_TRUE(list->dragging());
    // 16 of 32 pixels of travel is half the way: with 45 rows beyond the page, 45 * 16 / 32 gives
    // 22, the same as beyond / 2 in whole numbers.
    sendMouse(list.get(), QEvent::MouseMove, grip + QPoint(0, 16), Qt::LeftButton);
    EXPECT_EQ(list->GetTopIndex(), beyond / 2)
        << "half the travel shows half the rows beyond the page";
    sendMouse(list.get(), QEvent::MouseMove, grip + QPoint(0, 500), Qt::LeftButton);
    EXPECT_EQ(list->GetTopIndex(), beyond) << "the bottom of the track shows the last page";
    // scrollStrip returns the layout of the moment, so it is fetched again to see where the drag
    // has put the thumb.
    strip = list->scrollStrip();
    EXPECT_EQ(strip.thumb.bottom(), strip.track.bottom());
    sendMouse(list.get(), QEvent::MouseMove, grip - QPoint(0, 500), Qt::LeftButton);
    EXPECT_EQ(list->GetTopIndex(), 0);
    EXPECT_EQ(list->scrollStrip().thumb.top(), strip.track.top());
    sendMouse(list.get(), QEvent::MouseButtonRelease, grip, Qt::NoButton);
    EXPECT_FALSE(list->dragging());
}

TEST_F(CSkinListBoxTest, ThumbDragOnAListTooShortToTravel) {
    // Three rows in a list two rows high bring up the bar, and the only possible top rows are 0
    // and 1.
    auto list = makeList(3, 2);  // two rows high: the arrows fill the strip
    ASSERT_TRUE(list->barShown());
    const SkinScrollStrip strip = list->scrollStrip();
    EXPECT_LE(strip.travel, 0);
    const int x = strip.bar.center().x();
    // Presses every third pixel down the strip and drags 40 beyond, past the end of the list,
    // painting each time. This takes the degenerate layout through hit test, drag and drawing.
    for (int y = 0; y < 2 * rowHeight; y += 3) {
        sendMouse(list.get(), QEvent::MouseButtonPress, QPoint(x, y), Qt::LeftButton);
        sendMouse(list.get(), QEvent::MouseMove, QPoint(x, y + 40), Qt::LeftButton);
        sendMouse(list.get(), QEvent::MouseButtonRelease, QPoint(x, y + 40), Qt::NoButton);
        list->grab();
    }
    EXPECT_GE(list->GetTopIndex(), 0);
    EXPECT_LE(list->GetTopIndex(), 1);
}

TEST_F(CSkinListBoxTest, AltArrowsMoveTheSelectedRowAndPostItsOldIndex) {
    auto list = makeList(10, 5, &callbacks);
    list->reorderEnabled = 1;
    list->SetCurSel(3);
    // Row 3 goes to 4 and the notice 0x14 carries the old index 3. The two Alt+Up presses go from
    // 4 to 3 and from 3 to 2, with notices 0x13 carrying 4 and 3.
    sendKey(list.get(), Qt::Key_Down, Qt::AltModifier);
    EXPECT_EQ(list->GetCurSel(), 4);
    CString text;
    list->GetText(4, text);
    EXPECT_EQ(text, "row 3");
    sendKey(list.get(), Qt::Key_Up, Qt::AltModifier);
    sendKey(list.get(), Qt::Key_Up, Qt::AltModifier);
    EXPECT_EQ(list->GetCurSel(), 2);
    // The notices are still in the queue until here, while the selection had already moved at each
    // key press.
    drain();
    ASSERT_EQ(owner.posts.size(), 3u);
    EXPECT_EQ(owner.posts[0].message, WM_APP + 0x14);
    EXPECT_EQ(owner.posts[0].wParam, 3u);
    EXPECT_EQ(owner.posts[0].lParam, 3);
    EXPECT_EQ(owner.posts[1].message, WM_APP + 0x13);
    EXPECT_EQ(owner.posts[1].wParam, 4u);
    EXPECT_EQ(owner.posts[2].wParam, 3u);
    EXPECT_EQ(log.inputFlags, 0) << "Alt keys are system keys";

    // The ends change nothing and post nothing; without the flag Alt+arrows are not taken.
    owner.posts.clear();
    list->SetCurSel(0);
    sendKey(list.get(), Qt::Key_Up, Qt::AltModifier);
    list->SetCurSel(9);
    sendKey(list.get(), Qt::Key_Down, Qt::AltModifier);
    list->reorderEnabled = 0;
    // With reordering off the key is not used as a plain arrow either, so the selection stays at
    // 5.
    list->SetCurSel(5);
    sendKey(list.get(), Qt::Key_Down, Qt::AltModifier);
    drain();
    EXPECT_TRUE(owner.posts.empty());
    list->GetText(9, text);
    EXPECT_EQ(text, "row 9");
    EXPECT_EQ(list->GetCurSel(), 5);
}

TEST_F(CSkinListBoxTest, RowMoveNoticeToAClosedOwnerIsDropped) {
    auto list = makeList(4, 5, &callbacks);
    list->reorderEnabled = 1;
    list->SetCurSel(1);
    {
        // The owner is gone before the queue is drained, so the posted notice must not reach it
        // through a stale pointer. The row has moved all the same.
        RecordingOwner shortLived;
        log.owner = &shortLived;
        sendKey(list.get(), Qt::Key_Down, Qt::AltModifier);
    }
    drain();
    EXPECT_EQ(list->GetCurSel(), 2);
    EXPECT_TRUE(owner.posts.empty());
}

TEST_F(CSkinListBoxTest, LeftAndRightMoveTheFocusWithoutChangingTheSelection) {
    QWidget dialog;
    // Qt's tab order follows creation, so the list must be made between the two buttons. The
    // dialog owns all three and deletes them.
    auto* before = new QPushButton("before", &dialog);
    auto* list = new TestListBox(1, "Genres", 1, &callbacks, &dialog);
    auto* after = new QPushButton("after", &dialog);
    auto* layout = new QVBoxLayout(&dialog);
    layout->addWidget(before);
    layout->addWidget(list);
    layout->addWidget(after);
    for (int i = 0; i < 4; ++i) list->AddString("genre");
    CWnd dialogWindow(&dialog);
    log.owner = &dialogWindow;
    dialog.show();
    list->setFocus();
    list->SetCurSel(2);

    sendKey(list, Qt::Key_Left);
    // Asked of the dialog and not of the application, because this answer does not need an active
    // window.
    EXPECT_EQ(dialog.focusWidget(), before);
    EXPECT_EQ(list->GetCurSel(), 2);
    list->setFocus();
    sendKey(list, Qt::Key_Right);
    EXPECT_EQ(dialog.focusWidget(), after);
    EXPECT_EQ(list->GetCurSel(), 2);
    // The input flag slot was called once for each of the two keys.
    EXPECT_EQ(log.inputFlags, 2);

    // Without the owner's slot the list box takes Left and Right as Up and Down.
    WindowCallbacks bare;
    TestListBox plain(1, "Genres", 1, &bare);
    for (int i = 0; i < 4; ++i) plain.AddString("genre");
    plain.SetCurSel(2);
    // With an empty record Left goes from 2 to 1, and two Rights end at 3.
    sendKey(&plain, Qt::Key_Left);
    EXPECT_EQ(plain.GetCurSel(), 1);
    sendKey(&plain, Qt::Key_Right);
    sendKey(&plain, Qt::Key_Right);
    EXPECT_EQ(plain.GetCurSel(), 3);
}

TEST_F(CSkinListBoxTest, KeysMoveTheSelectionAndTellTheOwner) {
    auto list = makeList(20);
    int changes = 0;
    QObject::connect(list.get(), &CSkinListBox::selChange, [&changes] { ++changes; });
    struct Case {
        int key;
        QString text;
        int selection;
    } cases[] = {
        {Qt::Key_Down, "", 0},     {Qt::Key_End, "", 19}, {Qt::Key_Down, "", 19},
        {Qt::Key_PageUp, "", 15},  {Qt::Key_Home, "", 0}, {Qt::Key_Up, "", 0},
        {Qt::Key_PageDown, "", 4}, {Qt::Key_R, "r", 5},   {Qt::Key_Z, "z", 5},
    };
    // The cases run on from each other. Page keys move by one row less than a page, from 19 to 15
    // and from 0 to 4, so one row stays in sight. "r" takes the next row with that initial after
    // row 4, and "z" finds none.
    for (const Case& c : cases) {
        sendKey(list.get(), c.key, Qt::NoModifier, c.text);
        EXPECT_EQ(list->GetCurSel(), c.selection) << c.key;
        EXPECT_GE(list->GetCurSel(), list->GetTopIndex());
        EXPECT_LT(list->GetCurSel(), list->GetTopIndex() + 5) << "the selection stays in view";
    }
    // Down at the end, Up at the top and "z" leave the selection where it was and send no signal;
    // the other six keys do.
    EXPECT_EQ(changes, 6);
}

// The wheel scrolls the rows by the desktop's lines a notch and leaves the selection alone.
TEST_F(CSkinListBoxTest, WheelScrollsTheRowsAndKeepsTheSelection) {
    auto list = makeList(30, 5, &callbacks);
    const int lines = QApplication::wheelScrollLines();
    list->SetCurSel(2);
    struct Case {
        int delta, top;
    } cases[] = {{-120, lines}, {-240, 3 * lines}, {120, 2 * lines}, {1200, 0}, {-12000, 25}};
    // Each case starts where the last one ended: down one notch, down two, up one, then far past
    // the top and far past the bottom. The ends clamp to 0 and to 30 - 5 = 25.
    for (const Case& c : cases) {
        sendWheel(list.get(), c.delta);
        EXPECT_EQ(list->GetTopIndex(), c.top) << c.delta;
        EXPECT_EQ(list->GetCurSel(), 2);
    }
    // The main window and the playlist editor can be reached through the record, but they hear
    // nothing when the list scrolls its own rows.
    EXPECT_TRUE(log.wheelCalls.empty());

    // Half steps of a fine wheel add up.
    list->SetTopIndex(10);
    // Half a notch is kept without scrolling, and the second half completes it.
    sendWheel(list.get(), -60);
    EXPECT_EQ(list->GetTopIndex(), 10);
    sendWheel(list.get(), -60);
    EXPECT_EQ(list->GetTopIndex(), 10 + lines);

    auto empty = makeList(0, 5, &callbacks);
    sendWheel(empty.get(), -120);
    EXPECT_EQ(empty->GetCurSel(), -1);
    EXPECT_EQ(empty->GetTopIndex(), 0);
}

// Letters typed within a second of each other look for rows beginning with all of them; a
// pause starts over, and the same letter again steps through the rows of that initial.
TEST_F(CSkinListBoxTest, LettersTypedTogetherSearchAsOnePrefix) {
    ManualClock clock;
    auto list = makeList(0);
    for (const char* genre : {" all", "Jazz", "Klassik", "Pop", "Reggae", "Rock", "Rock & Roll"})
        list->AddString(genre);
    list->SetCurSel(0);
    auto type = [&](const char* letters) {
        for (const char* c = letters; *c; ++c) {
            // The key code is always the same, so the search must go by the text of the event.
            sendKey(list.get(), Qt::Key_A, Qt::NoModifier, QString(QChar(*c)));
            // Well under a second, so the letters of one string belong together.
            clock.advance(300);
        }
    };
    auto selected = [&] {
        CString text;
        list->GetText(list->GetCurSel(), text);
        return text.str();
    };
    struct Case {
        const char* typed;
        int pauseMs;  // after the letters
        const char* selection;
    } cases[] = {
        {"rock", 2000, "Rock"}, {"KLAS", 2000, "Klassik"}, {"rock &", 2000, "Rock & Roll"},
        {"k", 2000, "Klassik"}, {"rrr", 2000, "Rock & Roll"},  // Reggae, Rock, Rock & Roll
        {"p", 0, "Pop"},
        {"ox", 2000, "Pop"},  // no row begins with "pox": the selection stays
        {"j", 2000, "Jazz"},
    };
    // "rrr" does not look for a row starting with three r's but steps from Reggae to Rock to Rock
    // & Roll. After "p" the pause is 0, so only 300 ms pass and "ox" is added to it.
    for (const Case& c : cases) {
        type(c.typed);
        EXPECT_EQ(selected(), c.selection) << c.typed;
        clock.advance(c.pauseMs);
    }
}

TEST_F(CSkinListBoxTest, InitialJumpsPassRowsOfTheSameLetterIgnoringCase) {
    auto list = makeList(0);
    // One literal is split after its escape because the b and e that follow are hex digits and
    // would be read as part of it.
    for (const char* name : {"Abba", "abc", "ACDC", "Beatles", "bee", "", "\xc3\x89lan",
                             "\xc3\x9c"
                             "ber",
                             "\xc3\x9c"})
        list->AddString(name);
    struct Case {
        int start;
        bool next;
        int selection;
    } cases[] = {{0, true, 3}, {4, false, 2}, {3, true, 5},  {5, true, 6},
                 {6, true, 7}, {8, true, 8},  {8, false, 6}, {1, false, 1}};
    // From row 0 the next initial is at 3, past the rows that differ only in case. The empty text
    // at 5 counts as an initial of its own. Where no other initial follows in that direction the
    // selection stays, as with row 8 forwards and row 1 backwards.
    for (const Case& c : cases) {
        list->SetCurSel(c.start);
        c.next ? list->nextInitial() : list->prevInitial();
        EXPECT_EQ(list->GetCurSel(), c.selection) << c.start << (c.next ? " next" : " prev");
    }
    // Without a selection there is no row to start from, so the jump does nothing.
    list->SetCurSel(-1);
    list->nextInitial();
    EXPECT_EQ(list->GetCurSel(), -1);
}

TEST_F(CSkinListBoxTest, CenterSelectionAndScreenPointsUseTheRowHeight) {
    auto list = makeList(100);
    list->SetCurSel(50);
    list->centerSelection();
    // 5 / 2 is 2 in whole numbers, so the top is 49 and the selected row is the second of the
    // five.
    EXPECT_EQ(list->GetTopIndex(), 50 - 5 / 2 + 1);
    list->SetCurSel(1);
    list->centerSelection();
    // 1 - 2 + 1 is 0. For row 99 the same sum gives 98, which is pulled back to 95.
    EXPECT_EQ(list->GetTopIndex(), 0);
    list->SetCurSel(99);
    list->centerSelection();
    EXPECT_EQ(list->GetTopIndex(), 95) << "the last page stays full";

    list->SetTopIndex(40);
    // Two whole rows and three pixels down lie in the third row in view: 40 + 2 = 42.
    const QPoint screen = list->mapToGlobal(QPoint(10, 2 * rowHeight + 3));
    const POINT point{screen.x(), screen.y()};
    EXPECT_EQ(list->itemFromScreenPoint(&point), 42);
    EXPECT_EQ(list->itemFromScreenPoint(nullptr), LB_ERR);
}

TEST_F(CSkinListBoxTest, ClickSelectsAndDoubleClickNotifies) {
    auto list = makeList(10);
    int changes = 0;
    int doubles = 0;
    QObject::connect(list.get(), &CSkinListBox::selChange, [&changes] { ++changes; });
    QObject::connect(list.get(), &CSkinListBox::dblClk, [&doubles] { ++doubles; });
    list->SetTopIndex(3);
    // One row height and two pixels down is the second row in view, so with 3 on top row 4 is
    // chosen.
    sendMouse(list.get(), QEvent::MouseButtonPress, QPoint(10, rowHeight + 2), Qt::LeftButton);
    EXPECT_EQ(list->GetCurSel(), 4);
    sendMouse(list.get(), QEvent::MouseButtonDblClick, QPoint(10, rowHeight + 2), Qt::LeftButton);
    // The double click falls on the row that is already selected, so it sends its own signal but
    // no second selection change.
    EXPECT_EQ(changes, 1);
    EXPECT_EQ(doubles, 1);
}

// A 24-bit bottom-up BMP of one colour, written by Qt's own writer.
void writeBmp(const CString& path, int width, int height, QColor colour) {
    QImage image(width, height, QImage::Format_RGB32);
    image.fill(colour);
    ASSERT_TRUE(image.save(QString::fromUtf8(path.c_str()), "BMP"));
}

TEST_F(CSkinListBoxTest, SkinScrollImagesAndTheirFallbacks) {
    TempDir dir;
    writeBmp(dir.file("up.bmp"), 12, 14, Qt::red);
    writeBmp(dir.file("down.bmp"), 12, 14, Qt::green);
    writeBmp(dir.file("thumb.bmp"), 12, 20, Qt::blue);
    writeBmp(dir.file("track.bmp"), 4, 4, Qt::white);
    // 60 bytes hold the 54 bytes of headers and only 6 of pixels, so the header reads well and the
    // picture data runs out.
    TempDir::write(dir.file("truncated.bmp"), TempDir::read(dir.file("up.bmp")).substr(0, 60));
    writeBmp(dir.file("huge.bmp"), 400, 4, Qt::white);

    auto list = std::make_unique<TestListBox>(1, "Playlist", 1, nullptr);
    LOGFONT font;
    font.lfHeight = -13;
    list->setFont(&font);
    list->resize(120, 200);
    for (int i = 0; i < 40; ++i) list->AddString("entry");
    list->loadScrollBitmaps(1, dir.file("up.bmp"), 0, dir.file("down.bmp"), 0,
                            dir.file("thumb.bmp"), 0, dir.file("track.bmp"), 0);
    EXPECT_TRUE(list->skinImages());
    EXPECT_EQ(list->scrollWidth(), 12);
    // The parts take the height of the tallest image, the thumb with 20, although the arrows are
    // only 14 high.
    EXPECT_EQ(list->partHeight(), 20);
    const SkinScrollStrip strip = list->scrollStrip();
    const QImage image = list->grab().toImage().convertToFormat(QImage::Format_RGB32);
    // Sampled two pixels in from the corner, which lies inside the 14-pixel image within its
    // 20-pixel part.
    EXPECT_EQ(image.pixel(strip.upArrow.left() + 2, 2), QColor(Qt::red).rgb());
    EXPECT_EQ(image.pixel(strip.downArrow.left() + 2, strip.downArrow.top() + 2),
              QColor(Qt::green).rgb());
    EXPECT_EQ(image.pixel(strip.thumb.left() + 2, strip.thumb.top() + 2), QColor(Qt::blue).rgb());
    // The list is at its top and the thumb with it, so the lower end of the track is free.
    EXPECT_EQ(image.pixel(strip.track.left() + 2, strip.track.bottom() - 2),
              QColor(Qt::white).rgb());

    // Unreadable, truncated and oversized files give the built-in images and a log line.
    testsupport::LogCapture log;
    ASSERT_TRUE(log.opened());
    auto fallback = std::make_unique<TestListBox>(1, "Playlist", 1, nullptr);
    fallback->resize(120, 200);
    for (int i = 0; i < 40; ++i) fallback->AddString("entry");
    fallback->loadScrollBitmaps(1, dir.file("missing.bmp"), 0, dir.file("truncated.bmp"), 0,
                                dir.file("huge.bmp"), 0, nullptr, 0);
    // A failed file replaces the images as a set, so width and height both return to 16.
    EXPECT_EQ(fallback->scrollWidth(), 16);
    EXPECT_EQ(fallback->partHeight(), 16);
    const std::string lines = log.text();
    // All four problems are logged, not just the first. "(none)" is the line for the null track
    // name.
    for (const char* name : {"missing.bmp", "truncated.bmp", "huge.bmp", "(none)"})
        EXPECT_NE(lines.find(name), std::string::npos) << name;
    fallback->grab();
}

TEST_F(CSkinListBoxTest, ShippedSkinScrollImagesAreDrawnAsTheyAre) {
    const std::string folder = JV_CLASSIC_SKIN_DIR "/";
    auto path = [&folder](const char* name) { return CString(folder + name); };
    auto list = makeList(60);
    list->resize(150, 300);
    list->loadScrollBitmaps(1, path("ScrollUpArrow.bmp"), 0, path("ScrollDownArrow.bmp"), 0,
                            path("ScrollButton.bmp"), 0, path("ScrollBackground.bmp"), 0);
    ASSERT_TRUE(list->skinImages());
    EXPECT_EQ(list->scrollWidth(), 26);
    EXPECT_EQ(list->partHeight(), 32);
    // Moves the thumb off the track's top, so the tiling check below does not start at the first
    // row of the image by chance.
    list->SetTopIndex(20);
    const SkinScrollStrip strip = list->scrollStrip();
    const QImage shown = list->grab().toImage().convertToFormat(QImage::Format_RGB32);
    // Qt's own BMP reader is the oracle for the pictures' pixels.
    const QImage up(QString::fromStdString(folder + "ScrollUpArrow.bmp"));
    const QImage thumb(QString::fromStdString(folder + "ScrollButton.bmp"));
    const QImage track(QString::fromStdString(folder + "ScrollBackground.bmp"));
    for (int y = 0; y < 32; y += 5)
        for (int x = 0; x < 26; x += 5) {
            ASSERT_EQ(shown.pixel(strip.upArrow.left() + x, strip.upArrow.top() + y),
                      up.pixel(x, y));
            ASSERT_EQ(shown.pixel(strip.thumb.left() + x, strip.thumb.top() + y),
                      thumb.pixel(x, y));
        }
    // The first track row below the thumb. The tile is 8 high and repeats from the track's top: 20
    // rows down it shows row 20 % 8 = 4.
    const int below = strip.thumb.bottom() + 1;
    EXPECT_EQ(shown.pixel(strip.track.left() + 3, below),
              track.pixel(3, (below - strip.track.top()) % 8))
        << "the track image is tiled from the track's top";
}

TEST_F(CSkinListBoxTest, EmptyAndOneRowListsTakeEveryInput) {
    ManualClock clock;
    for (int rows : {0, 1}) {
        auto list = makeList(rows, 5, &callbacks);
        list->reorderEnabled = 1;
        list->focus = true;
        // On the empty list this is refused and leaves no selection, so the keys below start from
        // none in one pass and from row 0 in the other.
        list->SetCurSel(0);
        for (int key : {Qt::Key_Up, Qt::Key_Down, Qt::Key_PageDown, Qt::Key_End, Qt::Key_Home})
            sendKey(list.get(), key);
        sendKey(list.get(), Qt::Key_Up, Qt::AltModifier);
        sendKey(list.get(), Qt::Key_Down, Qt::AltModifier);
        sendWheel(list.get(), -360);
        list->nextInitial();
        list->prevInitial();
        list->centerSelection();
        // Column 115 is where the bar would be. With 0 or 1 rows there is none, so these presses
        // land on the rows or below them.
        for (int y = 0; y < 80; y += 7) {
            sendMouse(list.get(), QEvent::MouseButtonPress, QPoint(115, y), Qt::LeftButton);
            // Long enough for three repeats, had the press wrongly started a scroll timer.
            clock.advance(300);
            sendMouse(list.get(), QEvent::MouseButtonRelease, QPoint(115, y), Qt::NoButton);
        }
        list->grab();
        EXPECT_EQ(list->GetCount(), rows);
        EXPECT_EQ(list->GetTopIndex(), 0);
        EXPECT_FALSE(list->barShown());
    }
    drain();
    // The Alt keys had no neighbouring row to swap with in either list, so not one notice may be
    // posted.
    EXPECT_TRUE(owner.posts.empty());
}

}  // namespace
