/*
 * Sends synthetic mouse and key events to a small tree shown on screen, then compares the
 * resulting selection with an expected string. Each test starts with a new tree in which B is
 * closed, so a test that needs B1 or B2 opens B first. Input goes through the click and key
 * helpers or straight to QTest, and the result is read back through selectedInOrder, with the
 * current item checked separately where it matters.
 */
#include "controls/widgets/CTreeCtrlEx.h"

#include <gtest/gtest.h>

#include <QTest>

namespace {

// A, B (with B1 and B2), C, D, E at the top level.
class TreeCtrlExTest : public ::testing::Test {
protected:
    TreeCtrlExTest() {
        for (const char* name : {"A", "B", "C", "D", "E"}) {
            auto* item = new QTreeWidgetItem(&tree, QStringList(name));
            items[name] = item;
        }
        // B must already be in the map here, because it is the parent of both items.
        for (const char* name : {"B1", "B2"})
            items[name] = new QTreeWidgetItem(items["B"], QStringList(name));
        tree.resize(200, 300);
        tree.show();
    }

    // The name must be one of the seven in the map, since operator[] would add a null item for
    // another. The item must also be visible, or its rectangle is empty and the click misses it.
    void click(const char* name, Qt::KeyboardModifiers modifiers = Qt::NoModifier) {
        const QRect r = tree.visualItemRect(items[name]);
        QTest::mouseClick(tree.viewport(), Qt::LeftButton, modifiers, r.center());
    }
    void key(Qt::Key k, Qt::KeyboardModifiers modifiers = Qt::NoModifier) {
        QTest::keyClick(&tree, k, modifiers);
    }
    // A space follows every name, so expected strings end in one and an empty selection gives "".
    std::string selected() const {
        std::string out;
        for (QTreeWidgetItem* item : tree.selectedInOrder())
            out += item->text(0).toStdString() + " ";
        return out;
    }

    CTreeCtrlEx tree;
    // Pointers for lookup only; the tree owns the items.
    std::map<std::string, QTreeWidgetItem*> items;
};

TEST_F(TreeCtrlExTest, ClicksFollowTheSelectionRules) {
    items["B"]->setExpanded(true);
    struct Step {
        const char* item;
        Qt::KeyboardModifiers modifiers;
        const char* selected;
        const char* current;
    };
    // The steps build on each other. In the last, E is the anchor and B1 lies above it, yet the
    // names come in tree order.
    const Step steps[] = {
        {"A", Qt::NoModifier, "A ", "A"},
        {"D", Qt::ShiftModifier, "A B B1 B2 C D ", "D"},
        {"B", Qt::ShiftModifier, "A B ", "B"},  // the anchor stays A
        {"C", Qt::ControlModifier, "A B C ", "C"},
        {"A", Qt::ControlModifier, "B C ", "C"},  // deselected; the current item stays
        {"E", Qt::NoModifier, "E ", "E"},
        {"B1", Qt::ShiftModifier, "B1 B2 C D E ", "B1"},
    };
    for (const Step& step : steps) {
        click(step.item, step.modifiers);
        EXPECT_EQ(selected(), step.selected) << "after " << step.item;
        EXPECT_EQ(tree.currentItem()->text(0).toStdString(), step.current) << "after " << step.item;
    }
}

TEST_F(TreeCtrlExTest, CollapsingDropsTheSelectionInsideAndReportsVisibleItemsOnly) {
    items["B"]->setExpanded(true);
    click("B1");
    click("B2", Qt::ControlModifier);
    click("D", Qt::ControlModifier);
    EXPECT_EQ(selected(), "B1 B2 D ");
    items["B"]->setExpanded(false);
    EXPECT_EQ(selected(), "D ");
    // Opening B again shows that B1 was really deselected, not just left out of the list while
    // hidden.
    items["B"]->setExpanded(true);
    EXPECT_FALSE(items["B1"]->isSelected());
}

TEST_F(TreeCtrlExTest, PressingOnAPickedItemSelectsItAloneAtTheRelease) {
    click("A");
    click("C", Qt::ShiftModifier);
    EXPECT_EQ(selected(), "A B C ");
    const QPoint at = tree.visualItemRect(items["B"]).center();
    // Press and release are sent apart so that the selection between them can be checked.
    QTest::mousePress(tree.viewport(), Qt::LeftButton, Qt::NoModifier, at);
    EXPECT_EQ(selected(), "A B C ") << "kept while the button is down";
    QTest::mouseRelease(tree.viewport(), Qt::LeftButton, Qt::NoModifier, at);
    EXPECT_EQ(selected(), "B ");
}

TEST_F(TreeCtrlExTest, ArrowKeysMoveOrExtendTheSelection) {
    click("B");
    key(Qt::Key_Down, Qt::ShiftModifier);
    key(Qt::Key_Down, Qt::ShiftModifier);
    EXPECT_EQ(selected(), "B C D ");
    key(Qt::Key_Up, Qt::ShiftModifier);
    EXPECT_EQ(selected(), "B C ");
    key(Qt::Key_Down);
    EXPECT_EQ(selected(), "D ");
    EXPECT_EQ(tree.currentItem(), items["D"]);
    // With the anchor still at B this would give "B C " instead.
    key(Qt::Key_Up, Qt::ShiftModifier);
    EXPECT_EQ(selected(), "C D ") << "the plain move set a new anchor";
}

TEST_F(TreeCtrlExTest, ARightPressNeverBreaksAMultiSelection) {
    click("A");
    click("B", Qt::ControlModifier);
    QTest::mouseClick(tree.viewport(), Qt::RightButton, Qt::NoModifier,
                      tree.visualItemRect(items["D"]).center());
    EXPECT_EQ(selected(), "A B ");
    EXPECT_EQ(tree.currentItem(), items["B"]);
}

TEST_F(TreeCtrlExTest, APressOnTheExpanderOpensTheFolderAndSelectsNothing) {
    click("A");
    const QRect b = tree.visualItemRect(items["B"]);
    // Half an indentation left of the item's rectangle falls in the expander's column.
    const QPoint expander(b.left() - tree.indentation() / 2, b.center().y());
    QTest::mouseClick(tree.viewport(), Qt::LeftButton, Qt::NoModifier, expander);
    EXPECT_TRUE(items["B"]->isExpanded());
    EXPECT_EQ(selected(), "A ");
    QTest::mouseClick(tree.viewport(), Qt::LeftButton, Qt::NoModifier, expander);
    EXPECT_FALSE(items["B"]->isExpanded());
}

}  // namespace
