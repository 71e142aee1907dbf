// A tree that selects several items the way a file manager does: a click selects one item,
// Ctrl+click adds or removes one, Shift+click and Shift with the arrow and page keys select
// the range of visible items between the anchor and the item. Any other move of the cursor by
// the keyboard (arrows, typed letters, Left and Right) picks the item it reaches alone; with
// Ctrl the cursor moves and the selection stays. Collapsing a folder drops the
// selection inside it, and the selection is reported in the order the items are shown
// (items inside collapsed folders never count). User-interface thread only.
#pragma once

#include <QTreeWidget>
#include <vector>

class CTreeCtrlEx : public QTreeWidget {
    Q_OBJECT

public:
    explicit CTreeCtrlEx(QWidget* parent = nullptr);

    // The selected items that are visible, top to bottom.
    std::vector<QTreeWidgetItem*> selectedInOrder() const;
    int selectedCount() const { return static_cast<int>(selectedInOrder().size()); }
    // Selects exactly the visible items from first to last (either order) and makes last the
    // current item; false when neither is visible.
    bool selectRange(QTreeWidgetItem* first, QTreeWidgetItem* last);
    void clearItemSelection();
    // What a click with these modifiers on item does.
    void clickSelect(QTreeWidgetItem* item, Qt::KeyboardModifiers modifiers);
    QTreeWidgetItem* anchor() const { return anchor_; }

protected:
    void mousePressEvent(QMouseEvent* event) override;
    void mouseReleaseEvent(QMouseEvent* event) override;
    void mouseMoveEvent(QMouseEvent* event) override;
    void mouseDoubleClickEvent(QMouseEvent* event) override;
    void keyPressEvent(QKeyEvent* event) override;

private:
    std::vector<QTreeWidgetItem*> visibleItems() const;
    QTreeWidgetItem* itemOnRow(const QPoint& point) const;
    void dropSelectionBelow(QTreeWidgetItem* item);

    QTreeWidgetItem* anchor_ = nullptr;
    QTreeWidgetItem* pressed_ = nullptr;
    bool selectPending_ = false;
};
