/*
 * Checks that a list box keeps its horizontal extent equal to its widest string through adds,
 * deletes and refusals, and that its scroll range follows. It also covers sorted insertion and the
 * return values, where LB_ERR and LB_ERRSPACE report failure.
 */
#include "controls/widgets/CExtentListBox.h"

#include <gtest/gtest.h>

#include <QScrollBar>

#include "controls/window/WinMapping.h"

namespace {

TEST(ExtentListBoxTest, ExtentFollowsTheWidestStringThroughAddsAndDeletes) {
    CExtentListBox box;
    const char* strings[] = {"short", "a much wider string than the others", "medium string"};
    for (const char* text : strings) EXPECT_GE(box.addString(text), 0);
    // The extent is the text width plus a margin of 3 pixels.
    const int widest = box.fontMetrics().horizontalAdvance(strings[1]) + 3;
    EXPECT_EQ(box.horizontalExtent(), widest);

    // Returns the number of strings left, not an index. The widest string is gone, so the extent
    // has to shrink to the next widest.
    EXPECT_EQ(box.deleteString(1), 2);
    EXPECT_EQ(box.horizontalExtent(), box.fontMetrics().horizontalAdvance(strings[2]) + 3);
    EXPECT_EQ(box.deleteString(5), LB_ERR);
    EXPECT_EQ(box.deleteString(-1), LB_ERR);
    EXPECT_EQ(box.deleteString(0), 1);
    EXPECT_EQ(box.deleteString(0), 0);
    // An empty box has extent 0, without the margin of 3.
    EXPECT_EQ(box.horizontalExtent(), 0);

    box.addString("again");
    box.resetContent();
    EXPECT_EQ(box.getCount(), 0);
    EXPECT_EQ(box.horizontalExtent(), 0);
}

TEST(ExtentListBoxTest, FullBoxRefusesAndKeepsTheExtent) {
    CExtentListBox box;
    box.setCapacity(2);
    box.addString("one");
    box.addString("two");
    const int extent = box.horizontalExtent();
    // Wider than both strings on purpose: the extent would grow if it were updated before the
    // capacity check.
    EXPECT_EQ(box.addString("a third string, wider than both"), LB_ERRSPACE);
    EXPECT_EQ(box.getCount(), 2);
    EXPECT_EQ(box.horizontalExtent(), extent);
}

TEST(ExtentListBoxTest, SortedBoxInsertsIgnoringCaseAndReturnsTheIndex) {
    CExtentListBox box;
    box.setSorted(true);
    EXPECT_EQ(box.addString("/music/rock"), 0);
    EXPECT_EQ(box.addString("/music/Jazz"), 0);
    EXPECT_EQ(box.addString("/music/pop"), 1);
    // Jazz at 0 compares equal, so jazz goes in behind it at 1 and pushes pop to 2 and rock to 3.
    EXPECT_EQ(box.addString("/music/jazz"), 1) << "after the equal one already there";
    const char* expected[] = {"/music/Jazz", "/music/jazz", "/music/pop", "/music/rock"};
    for (int i = 0; i < 4; ++i) {
        CString text;
        EXPECT_GT(box.getText(i, text), 0);
        EXPECT_EQ(text, expected[i]);
    }
    CString untouched = "kept";
    // The valid indexes are 0 to 3; a failed read leaves the caller's string alone.
    EXPECT_EQ(box.getText(4, untouched), LB_ERR);
    EXPECT_EQ(untouched, "kept");
}

TEST(ExtentListBoxTest, ScrollRangeIsTheExtentBeyondTheViewAndPlainAddsLeaveIt) {
    CExtentListBox box;
    box.resize(120, 100);
    box.show();
    const CString wide(std::string(200, 'w'));
    box.addString(wide);
    EXPECT_EQ(box.horizontalScrollBar()->maximum(),
              box.horizontalExtent() - box.viewport()->width());

    const int extent = box.horizontalExtent();
    // addItem is the plain Qt call and bypasses the measuring in addString, so even a string twice
    // as long leaves extent and scroll range alone.
    box.addItem(QString(400, QLatin1Char('w')));
    EXPECT_EQ(box.horizontalExtent(), extent);
    EXPECT_EQ(box.horizontalScrollBar()->maximum(), extent - box.viewport()->width());

    box.setCurSel(1);
    EXPECT_EQ(box.getCurSel(), 1);
    // -1 clears the selection, which getCurSel then reports as LB_ERR.
    box.setCurSel(-1);
    EXPECT_EQ(box.getCurSel(), LB_ERR);
}

}  // namespace
