/*
 * The rows themselves hold the recent list: rows whose kRecentRole is 1 form one run at the top,
 * and the sorted rows below carry 0. fillFaces rebuilds the rows together with scalable_, whose
 * keys serve addRecent as the set of known faces. Both change rows with the combo's signals
 * blocked, so listeners don't take a rebuild for a choice. Highlighting a row moves the preview,
 * activating one sends its name to addRecent, and the text saved at focus-in is what validateText
 * falls back on at focus-out.
 */
#include "controls/widgets/CFontCombo.h"

#include <QAbstractItemView>
#include <QFontDatabase>
#include <QPainter>
#include <QStyledItemDelegate>
#include <algorithm>

#include "controls/widgets/CFontPreview.h"

namespace {

// The outline mark: a small "T" in a box.
QIcon outlineIcon() {
    QPixmap pixmap(15, 12);
    pixmap.fill(Qt::transparent);
    QPainter painter(&pixmap);
    painter.setPen(QColor(0, 0, 128));
    painter.drawRect(1, 0, 12, 11);
    QFont font("Serif");
    font.setPixelSize(10);
    font.setBold(true);
    painter.setFont(font);
    painter.drawText(QRect(1, 0, 13, 12), Qt::AlignCenter, "T");
    return QIcon(pixmap);
}

// Draws the double line under the last recent entry.
class FontItemDelegate : public QStyledItemDelegate {
public:
    using QStyledItemDelegate::QStyledItemDelegate;

    void paint(QPainter* painter, const QStyleOptionViewItem& option,
               const QModelIndex& index) const override {
        QStyledItemDelegate::paint(painter, option, index);
        // Past the last row sibling() gives an invalid index, which ends the recent run just as an
        // unmarked row does.
        const QModelIndex next = index.sibling(index.row() + 1, 0);
        if (index.data(CFontCombo::kRecentRole).toInt() == 1 &&
            (!next.isValid() || next.data(CFontCombo::kRecentRole).toInt() != 1)) {
            painter->save();
            painter->setPen(option.palette.text().color());
            // Both lines stay inside this row: with a bottom of 19 they lie at 16 and 18, so
            // painting the next row doesn't cover them.
            const int y = option.rect.bottom() - 3;
            painter->drawLine(option.rect.left(), y, option.rect.right(), y);
            painter->drawLine(option.rect.left(), y + 2, option.rect.right(), y + 2);
            painter->restore();
        }
    }
};

}  // namespace

CFontCombo::CFontCombo(QWidget* parent) : QComboBox(parent) {
    setEditable(true);
    // Enter on typed text must not add a row, since such a row would have no entry in scalable_
    // and no recent mark.
    setInsertPolicy(QComboBox::NoInsert);
    setMaxVisibleItems(16);
    // Sized for a usual face name, not for the longest installed one.
    setSizeAdjustPolicy(QComboBox::AdjustToMinimumContentsLengthWithIcon);
    setMinimumContentsLength(12);
    setItemDelegate(new FontItemDelegate(this));
    // The list is wider than the box, so that long face names show whole.
    view()->setMinimumWidth(240);
    preview_ = new CFontPreview(this);
    preview_->hide();
    connect(this, &QComboBox::highlighted, this, &CFontCombo::showPreviewOf);
    connect(this, &QComboBox::activated, this, [this](int row) { addRecent(itemText(row)); });
}

CFontCombo::~CFontCombo() = default;

void CFontCombo::fillFonts() {
    QStringList faces;
    QStringList outline;
    for (const QString& family : QFontDatabase::families()) {
        if (QFontDatabase::isPrivateFamily(family))
            continue;
        const bool smooth = QFontDatabase::isSmoothlyScalable(family);
        if (!smooth && !QFontDatabase::isScalable(family))
            continue;
        faces << family;
        if (smooth)
            outline << family;
    }
    fillFaces(faces, outline);
}

void CFontCombo::fillFaces(const QStringList& faces, const QStringList& scalable) {
    // Text and recent faces are read first because clear() removes the rows that recentFaces reads
    // and can empty the edit field.
    const QString text = currentText();
    const QStringList recent = recentFaces();
    blockSignals(true);
    clear();
    scalable_.clear();
    QStringList sorted;
    for (const QString& face : faces) {
        // A face given twice is listed once. Names in scalable that are not among the faces are
        // passed over below.
        if (!scalable_.contains(face)) {
            scalable_.insert(face, false);
            sorted << face;
        }
    }
    for (const QString& face : scalable) {
        if (scalable_.contains(face))
            scalable_[face] = true;
    }
    // Names that differ in case alone compare equal at first; the second comparison gives them a
    // fixed order, "Arial" before "arial".
    std::sort(sorted.begin(), sorted.end(), [](const QString& a, const QString& b) {
        const int order = a.compare(b, Qt::CaseInsensitive);
        return order != 0 ? order < 0 : a < b;
    });
    static const QIcon mark = outlineIcon();
    for (const QString& face : sorted) {
        addItem(scalable_.value(face) ? mark : QIcon(), face);
        setItemData(count() - 1, 0, kRecentRole);
    }
    // Inserting at row 0 reverses the order, so the walk goes backwards: for A, B it inserts B,
    // then A, and A is on top again. Recent faces missing from the new list drop out.
    for (auto it = recent.rbegin(); it != recent.rend(); ++it) {
        if (scalable_.contains(*it)) {
            insertItem(0, scalable_.value(*it) ? mark : QIcon(), *it);
            setItemData(0, 1, kRecentRole);
        }
    }
    // Clearing the selection also clears the edit text, so the saved text goes in afterwards.
    setCurrentIndex(-1);
    setEditText(text);
    blockSignals(false);
}

int CFontCombo::recentCount() const {
    int n = 0;
    while (n < count() && itemData(n, kRecentRole).toInt() == 1) ++n;
    return n;
}

QStringList CFontCombo::recentFaces() const {
    QStringList faces;
    for (int i = 0; i < recentCount(); ++i) faces << itemText(i);
    return faces;
}

void CFontCombo::addRecent(const QString& name) {
    // The face as the list spells it.
    QString face;
    for (auto it = scalable_.cbegin(); it != scalable_.cend() && face.isEmpty(); ++it) {
        if (it.key().compare(name, Qt::CaseInsensitive) == 0)
            face = it.key();
    }
    if (face.isEmpty())
        return;
    blockSignals(true);
    // Counting down keeps the rows still to be checked at their numbers when one is removed.
    for (int i = recentCount() - 1; i >= 0; --i) {
        if (itemText(i) == face)
            removeItem(i);
    }
    // The older recent copy is gone by now, so findText reaches the face's row in the sorted part
    // and the icon comes from there.
    insertItem(0, itemIcon(findText(face, Qt::MatchFixedString)), face);
    // The mark must be set before the trim below, as recentCount stops at the first unmarked row.
    // With six entries a seventh makes the count 7, and row 6, the oldest, is removed.
    setItemData(0, 1, kRecentRole);
    while (recentCount() > kMaxRecent) removeItem(kMaxRecent);
    setCurrentIndex(0);
    blockSignals(false);
}

void CFontCombo::validateText() {
    const QString text = currentText();
    // MatchFixedString ignores case, so "arial" is accepted for "Arial" and stays as typed.
    if (findText(text, Qt::MatchFixedString) >= 0)
        return;
    setEditText(savedText_);
}

void CFontCombo::showPopup() {
    // The list has to be up first, because showPreviewOf does nothing while the view is hidden.
    QComboBox::showPopup();
    if (currentIndex() >= 0)
        showPreviewOf(currentIndex());
}

void CFontCombo::hidePopup() {
    QComboBox::hidePopup();
    preview_->hide();
}

void CFontCombo::showPreviewOf(int row) {
    QAbstractItemView* list = view();
    if (row < 0 || row >= count() || !list || !list->isVisible())
        return;
    const QRect item = list->visualRect(model()->index(row, 0));
    // The preview stands five pixels right of the list, level with the row's top edge.
    const QPoint at = list->viewport()->mapToGlobal(QPoint(list->width() + 5, item.top()));
    preview_->showFont(at, itemText(row));
}

void CFontCombo::focusInEvent(QFocusEvent* event) {
    savedText_ = currentText();
    QComboBox::focusInEvent(event);
    emit focused();
}

void CFontCombo::focusOutEvent(QFocusEvent* event) {
    validateText();
    QComboBox::focusOutEvent(event);
}
