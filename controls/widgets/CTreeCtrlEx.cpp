/*
 * Selection is decided here rather than by Qt: the mouse handlers do not call the base class, and
 * the current item is moved with NoUpdate so that the move itself selects nothing. Mouse presses
 * and plain key moves meet in clickSelect, while Shift goes on to selectRange, which measures from
 * anchor_. The walks over the selection cover visible items only, which works because collapsing a
 * folder deselects everything below it. pressed_ and selectPending_ carry a press on an already
 * selected item over to its release.
 */
#include "controls/widgets/CTreeCtrlEx.h"

#include <QKeyEvent>
#include <QMouseEvent>
#include <algorithm>

CTreeCtrlEx::CTreeCtrlEx(QWidget* parent) : QTreeWidget(parent) {
    // The selection is this class's own; the view's only moves the current item.
    setSelectionMode(QAbstractItemView::MultiSelection);
    setHeaderHidden(true);
    // The selection walks skip collapsed folders, so an item left selected in one would survive
    // clearItemSelection.
    connect(this, &QTreeWidget::itemCollapsed, this, &CTreeCtrlEx::dropSelectionBelow);
}

// Follows the view's own row order, so open folders are entered and closed ones stepped over. An
// empty tree has no first item and gives an empty list.
std::vector<QTreeWidgetItem*> CTreeCtrlEx::visibleItems() const {
    std::vector<QTreeWidgetItem*> items;
    for (QTreeWidgetItem* item = topLevelItem(0); item; item = itemBelow(item))
        items.push_back(item);
    return items;
}

std::vector<QTreeWidgetItem*> CTreeCtrlEx::selectedInOrder() const {
    std::vector<QTreeWidgetItem*> items;
    for (QTreeWidgetItem* item : visibleItems()) {
        if (item->isSelected())
            items.push_back(item);
    }
    return items;
}

void CTreeCtrlEx::clearItemSelection() {
    for (QTreeWidgetItem* item : visibleItems()) {
        if (item->isSelected())
            item->setSelected(false);
    }
}

// Replaces the selection rather than adding to it: with rows 1 to 3 as the range, a selected row 5
// is deselected. The anchor is left to the callers.
bool CTreeCtrlEx::selectRange(QTreeWidgetItem* first, QTreeWidgetItem* last) {
    const std::vector<QTreeWidgetItem*> items = visibleItems();
    const auto a = std::find(items.begin(), items.end(), first);
    const auto b = std::find(items.begin(), items.end(), last);
    if (a == items.end() && b == items.end())
        return false;
    setCurrentItem(last, 0, QItemSelectionModel::NoUpdate);
    // An end that is not visible stretches the range to that side of the other end.
    const auto from = std::min(a == items.end() ? b : a, b == items.end() ? a : b);
    // With both ends visible, iterator order is row order, so first on row 3 and last on row 1
    // still give from = 1 and to = 3.
    const auto to = std::max(a == items.end() ? b : a, b == items.end() ? a : b);
    for (auto it = items.begin(); it != items.end(); ++it) {
        const bool inside = it >= from && it <= to;
        if ((*it)->isSelected() != inside)
            (*it)->setSelected(inside);
    }
    return true;
}

void CTreeCtrlEx::clickSelect(QTreeWidgetItem* item, Qt::KeyboardModifiers modifiers) {
    if (!item)
        return;
    // Shift is tested first, so Shift with Ctrl acts as Shift alone. The anchor stays put between
    // Shift clicks: from row 2, a click on row 5 selects 2 to 5, and a following one on row 0
    // selects 0 to 2.
    if (modifiers & Qt::ShiftModifier) {
        if (!anchor_)
            anchor_ = currentItem() ? currentItem() : item;
        selectRange(anchor_, item);
    } else if (modifiers & Qt::ControlModifier) {
        // Removing an item leaves the current item where it was; only adding one moves it.
        if (item->isSelected()) {
            item->setSelected(false);
        } else {
            setCurrentItem(item, 0, QItemSelectionModel::NoUpdate);
            item->setSelected(true);
        }
        // An existing anchor is kept, so a later Shift+click still measures from the earlier item.
        if (!anchor_)
            anchor_ = item;
    } else {
        clearItemSelection();
        setCurrentItem(item, 0, QItemSelectionModel::NoUpdate);
        item->setSelected(true);
        anchor_ = item;
    }
}

// indexAt finds the row at any x, including the indentation, hence the extra test on x. Below the
// last row the index is invalid and the result is null.
QTreeWidgetItem* CTreeCtrlEx::itemOnRow(const QPoint& point) const {
    const QModelIndex index = indexAt(point);
    if (!index.isValid())
        return nullptr;
    // The indentation and the expander left of the item's own rectangle are not the item.
    if (point.x() < visualRect(index).left())
        return nullptr;
    return itemFromIndex(index);
}

void CTreeCtrlEx::mousePressEvent(QMouseEvent* event) {
    // Null for any button but the left, and for a left press that misses an item; the branch below
    // sorts these cases out.
    QTreeWidgetItem* item = event->button() == Qt::LeftButton ? itemOnRow(event->pos()) : nullptr;
    if (!item) {
        if (event->button() == Qt::RightButton) {
            QTreeWidgetItem* under = itemOnRow(event->pos());
            // With two or more items selected, a right press leaves the current item alone; with
            // fewer it moves there, and the selection stays as it is in both cases.
            if (under && selectedCount() < 2)
                setCurrentItem(under, 0, QItemSelectionModel::NoUpdate);
            event->accept();
            return;
        }
        // itemAt is used because itemOnRow refuses exactly the strip where the expander stands.
        QTreeWidgetItem* under = itemAt(event->pos());
        // A press on an expander (the indentation step just left of the item) opens or closes
        // the folder.
        if (under) {
            const int left = visualRect(indexFromItem(under)).left();
            const int x = event->pos().x();
            // With left at 40 and an indentation of 20, x from 20 to 39 counts as the expander.
            // Folders are told by their indicator policy, not by having children.
            if (x < left && x >= left - indentation() &&
                under->childIndicatorPolicy() != QTreeWidgetItem::DontShowIndicator)
                under->setExpanded(!under->isExpanded());
        }
        event->accept();
        return;
    }
    setFocus(Qt::MouseFocusReason);
    pressed_ = item;
    const Qt::KeyboardModifiers modifiers = event->modifiers();
    // With three items selected, a plain press on one keeps all three while the button is down;
    // the release then leaves only that one.
    if (!item->isSelected() || (modifiers & (Qt::ShiftModifier | Qt::ControlModifier))) {
        clickSelect(item, modifiers);
        selectPending_ = false;
    } else {
        // A press on a selected item settles the selection at the release.
        selectPending_ = true;
    }
    event->accept();
}

void CTreeCtrlEx::mouseReleaseEvent(QMouseEvent* event) {
    // The modifiers are those held at the release, not at the press.
    if (selectPending_ && pressed_)
        clickSelect(pressed_, event->modifiers());
    selectPending_ = false;
    pressed_ = nullptr;
    event->accept();
}

// Swallowed so that the base view does not start selecting or dragging on its own.
void CTreeCtrlEx::mouseMoveEvent(QMouseEvent* event) {
    event->accept();
}

// Qt sends this in place of the second press, so the selection made by the first click stands and
// only the folder toggles.
void CTreeCtrlEx::mouseDoubleClickEvent(QMouseEvent* event) {
    QTreeWidgetItem* item = itemOnRow(event->pos());
    if (item && item->childIndicatorPolicy() != QTreeWidgetItem::DontShowIndicator)
        item->setExpanded(!item->isExpanded());
    event->accept();
}

void CTreeCtrlEx::keyPressEvent(QKeyEvent* event) {
    const int key = event->key();
    const bool shift = event->modifiers() & Qt::ShiftModifier;
    QTreeWidgetItem* current = currentItem();
    QTreeWidgetItem* target = nullptr;
    if (key == Qt::Key_Up || key == Qt::Key_Down) {
        // At the first or last row the neighbour is null, and the key then changes nothing.
        if (!current)
            target = topLevelItem(0);
        else
            target = key == Qt::Key_Up ? itemAbove(current) : itemBelow(current);
    } else if (key == Qt::Key_PageUp || key == Qt::Key_PageDown || key == Qt::Key_Home ||
               key == Qt::Key_End) {
        const CursorAction action = key == Qt::Key_PageUp     ? MovePageUp
                                    : key == Qt::Key_PageDown ? MovePageDown
                                    : key == Qt::Key_Home     ? MoveHome
                                                              : MoveEnd;
        // moveCursor only works out the destination; the current item moves further down, under
        // the rules for Shift and Ctrl.
        target = itemFromIndex(moveCursor(action, event->modifiers()));
    } else {
        // Typed letters, Left and Right move the cursor in the view's own way; wherever it
        // lands is then picked as an arrow would pick it, so that no folder passed on the
        // way stays chosen. Ctrl moves the cursor alone.
        QTreeWidget::keyPressEvent(event);
        QTreeWidgetItem* reached = currentItem();
        if (reached && reached != current && !(event->modifiers() & Qt::ControlModifier))
            clickSelect(reached, Qt::NoModifier);
        return;
    }
    // Accepted before the target is checked, so a key at the end of the list does not pass on to
    // the parent widget.
    event->accept();
    if (!target)
        return;
    if (shift) {
        // Without an anchor the range starts at the item being left: Shift+Down from row 2 selects
        // rows 2 and 3.
        if (!anchor_)
            anchor_ = current ? current : target;
        selectRange(anchor_, target);
    } else if (event->modifiers() & Qt::ControlModifier) {
        setCurrentItem(target, 0, QItemSelectionModel::NoUpdate);
    } else {
        clickSelect(target, Qt::NoModifier);
    }
    scrollToItem(target);
}

// Walks the whole subtree with an explicit stack, nested closed folders included; the folder
// itself keeps its state. An anchor inside is forgotten, so the next Shift selection starts from a
// new one.
void CTreeCtrlEx::dropSelectionBelow(QTreeWidgetItem* item) {
    std::vector<QTreeWidgetItem*> pending;
    for (int i = 0; i < item->childCount(); ++i) pending.push_back(item->child(i));
    while (!pending.empty()) {
        QTreeWidgetItem* child = pending.back();
        pending.pop_back();
        if (child->isSelected())
            child->setSelected(false);
        if (child == anchor_)
            anchor_ = nullptr;
        for (int i = 0; i < child->childCount(); ++i) pending.push_back(child->child(i));
    }
}
