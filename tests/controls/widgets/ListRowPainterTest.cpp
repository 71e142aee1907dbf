// The row of the entry that plays, as a person sees it in a grab of the list: its play mark and
// the skin's high text colour, the selection's look kept when it is also selected, the list
// scrolled to it when it is set out of view, and the mark gone with the rows.
#include "controls/widgets/ListRowPainter.h"

#include <gtest/gtest.h>

#include <QFontMetrics>
#include <QImage>
#include <cstring>
#include <memory>
#include <string>

#include "controls/widgets/CSkinListBox.h"
#include "controls/window/WinMapping.h"

namespace {

constexpr COLORREF kBgNormal = RGB(10, 20, 30);
constexpr COLORREF kFgNormal = RGB(200, 200, 200);
constexpr COLORREF kBgHigh = RGB(60, 70, 80);
constexpr COLORREF kFgHigh = RGB(255, 230, 0);
constexpr COLORREF kBgSel = RGB(0, 0, 220);
constexpr COLORREF kFgSel = RGB(250, 120, 0);
constexpr int kWidth = 160;

// The list with its focus decided by the test.
class FocusedList : public CSkinListBox {
public:
    using CSkinListBox::CSkinListBox;
    bool focus = false;

protected:
    bool listHasFocus() const override { return focus; }
};

class ListRowPainterTest : public ::testing::Test {
protected:
    // `rows` rows "row N" in DejaVu Sans at 13 pixels, in a list `fit` rows high, no frame, no
    // scroll bar in the way of the probes (they stay left of it). The height of its rows, as
    // the font makes it, in rowHeight.
    std::unique_ptr<FocusedList> makeList(int rows, int fit = 5, COLORREF fgHigh = kFgHigh) {
        auto list = std::make_unique<FocusedList>(1, "playlist", 0, nullptr);
        font_.lfHeight = -13;
        std::strcpy(font_.lfFaceName, "DejaVu Sans");
        list->setFont(&font_);
        rowHeight = list->GetItemHeight();
        list->setColors(kBgNormal, kBgHigh, kBgSel, kFgNormal, fgHigh, kFgSel, 0, 0, 0, 0, 0);
        list->resize(kWidth, fit * rowHeight);
        for (int i = 0; i < rows; ++i)
            list->AddString(CString("row ") + CString(std::to_string(i)));
        return list;
    }

    static QImage grab(CSkinListBox& list) {
        return list.grab().toImage().convertToFormat(QImage::Format_RGB32);
    }

    // The play mark's place in the row shown at `line` (0: the top row in view).
    QRect markAt(int line) const {
        const QRect text =
            QRect(0, line * rowHeight, kWidth + 1, rowHeight).adjusted(1, 1, -1, -1);
        return ListRowPainter::markRect(text, QFontMetrics(fontFromLogFont(font_)));
    }

    // Whether any pixel of the row at `line`, left of x, has exactly the colour.
    bool rowHas(const QImage& image, int line, COLORREF colour, int right = 80) const {
        for (int y = line * rowHeight; y < (line + 1) * rowHeight; ++y)
            for (int x = 0; x < right; ++x)
                if (image.pixel(x, y) == toQRgb(colour))
                    return true;
        return false;
    }

    // The pixels of a part of the image that differ from the background, as a mask.
    static QImage inkOf(const QImage& image, const QRect& part, COLORREF background) {
        QImage mask(part.size(), QImage::Format_Mono);
        for (int y = 0; y < part.height(); ++y)
            for (int x = 0; x < part.width(); ++x)
                mask.setPixel(x, y,
                              image.pixel(part.left() + x, part.top() + y) != toQRgb(background));
        return mask;
    }

    LOGFONT font_{};
    int rowHeight = 0;
};

TEST_F(ListRowPainterTest, ThePlayingRowIsMarkedInItsTextColourWhateverItsSelection) {
    struct Case {
        const char* name;
        int selected;
        bool focus;
        COLORREF background, text;
    } cases[] = {
        {"not selected", -1, false, kBgNormal, kFgHigh},
        {"selected, list without focus", 1, false, kBgHigh, kFgHigh},
        {"selected, list with focus", 1, true, kBgSel, kFgSel},
    };
    for (const Case& c : cases) {
        auto list = makeList(3);
        list->SetCurSel(c.selected);
        list->focus = c.focus;
        list->setPlayingRow(1);
        const QImage image = grab(*list);
        const QRect mark = markAt(1);
        const QPoint inside(mark.left() + mark.width() / 3, mark.center().y());
        EXPECT_EQ(image.pixel(120, rowHeight + 2), toQRgb(c.background)) << c.name;
        EXPECT_EQ(image.pixel(inside), toQRgb(c.text)) << c.name << ": the mark";
        EXPECT_TRUE(rowHas(image, 1, c.text)) << c.name;
        EXPECT_FALSE(rowHas(image, 1, kFgNormal)) << c.name;
        // The rows around it keep the normal look, no mark.
        for (int line : {0, 2}) {
            EXPECT_TRUE(rowHas(image, line, kFgNormal)) << c.name << " row " << line;
            EXPECT_FALSE(rowHas(image, line, kFgHigh)) << c.name << " row " << line;
            EXPECT_EQ(image.pixel(inside.x(), inside.y() + (line - 1) * rowHeight),
                      toQRgb(kBgNormal))
                << c.name << " row " << line;
        }
    }
}

TEST_F(ListRowPainterTest, ThePlayingRowsTextMovesPastTheMarkUncut) {
    auto list = makeList(3);
    const QImage plain = grab(*list);
    list->setPlayingRow(1);
    const QImage marked = grab(*list);

    const QRect mark = markAt(1);
    const int textLeft = mark.right() + 1 + std::max(3, mark.height() / 2);
    const int width = 50;  // "row 1" with room to spare
    EXPECT_EQ(inkOf(marked, QRect(textLeft, rowHeight, width, rowHeight), kBgNormal),
              inkOf(plain, QRect(1, rowHeight, width, rowHeight), kBgNormal));
    // Between the mark and the text: nothing.
    const QRect gap(mark.right() + 2, rowHeight, textLeft - mark.right() - 2, rowHeight);
    EXPECT_EQ(inkOf(marked, gap, kBgNormal),
              inkOf(plain, gap.translated(100, -rowHeight), kBgNormal))
        << "as empty as the right end of a row";
    EXPECT_EQ(inkOf(marked, QRect(0, 0, kWidth, rowHeight), kBgNormal),
              inkOf(plain, QRect(0, 0, kWidth, rowHeight), kBgNormal))
        << "the other rows do not move";
}

TEST_F(ListRowPainterTest, AHighColourLostOnTheNormalBackgroundGivesWayToTheNormalText) {
    // A skin whose high pair is dark text on a light bar, over a dark list.
    const COLORREF darkHigh = RGB(20, 30, 40);
    auto list = makeList(2, 5, darkHigh);
    list->setPlayingRow(0);
    const QImage image = grab(*list);
    const QRect mark = markAt(0);
    EXPECT_EQ(image.pixel(mark.left() + mark.width() / 3, mark.center().y()), toQRgb(kFgNormal));
    EXPECT_FALSE(rowHas(image, 0, darkHigh));
}

TEST_F(ListRowPainterTest, SettingThePlayingRowScrollsItIntoViewAndLeavesTheSelection) {
    auto list = makeList(50);
    list->SetCurSel(0);
    struct Step {
        int playing, top;
    } steps[] = {
        {30, 26},  // below the rows in view: it becomes the last one in view
        {28, 26},  // in view: nothing moves
        {3, 3},    // above: it becomes the first
        {-1, 3},   // none
        {99, 3},   // beyond the rows: no scroll, no mark
        {49, 45},  // the last row
    };
    for (const Step& s : steps) {
        list->setPlayingRow(s.playing);
        EXPECT_EQ(list->GetTopIndex(), s.top) << s.playing;
        EXPECT_EQ(list->GetCurSel(), 0) << s.playing;
        EXPECT_EQ(list->playingRow(), s.playing);
    }
    const QImage image = grab(*list);
    EXPECT_TRUE(rowHas(image, 4, kFgHigh)) << "row 49, at the bottom, is drawn as playing";
    EXPECT_FALSE(rowHas(image, 3, kFgHigh));

    // The user scrolls away; the same row set again does not pull the list back.
    list->SetTopIndex(10);
    list->setPlayingRow(49);
    EXPECT_EQ(list->GetTopIndex(), 10);
}

TEST_F(ListRowPainterTest, EmptyingTheListClearsTheMark) {
    auto list = makeList(4);
    list->setPlayingRow(2);
    list->ResetContent();
    EXPECT_EQ(list->playingRow(), -1);
    for (int i = 0; i < 4; ++i) list->AddString(CString("again ") + CString(std::to_string(i)));
    const QImage image = grab(*list);
    for (int line = 0; line < 4; ++line) EXPECT_FALSE(rowHas(image, line, kFgHigh)) << line;
}

}  // namespace
