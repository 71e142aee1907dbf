#include "controls/widgets/CExtentListBox.h"

#include <QFontMetrics>
#include <QScrollBar>

#include "controls/window/WinMapping.h"

namespace {

// A window border is one pixel wide on the desktops we run on.
constexpr int kBorderWidth = 1;

}  // namespace

CExtentListBox::CExtentListBox(QWidget* parent) : QListWidget(parent) {
    setHorizontalScrollMode(QAbstractItemView::ScrollPerPixel);
    setHorizontalScrollBarPolicy(Qt::ScrollBarAsNeeded);
}

int CExtentListBox::addString(const char* text) {
    if (count() >= capacity_)
        return LB_ERRSPACE;
    const QString item = toQString(CString(text));
    int index = count();
    if (sorted_) {
        // After the last entry that does not sort above the new one, as equal strings keep
        // the order they came in.
        int low = 0;
        int high = count();
        while (low < high) {
            const int middle = low + (high - low) / 2;
            if (jv_stricmp(this->item(middle)->text().toUtf8().constData(), text ? text : "") <= 0)
                low = middle + 1;
            else
                high = middle;
        }
        index = low;
    }
    insertItem(index, item);
    updateExtent(text);
    return index;
}

int CExtentListBox::extentOf(const QString& text) const {
    return fontMetrics().horizontalAdvance(text) + 3 * kBorderWidth;
}

void CExtentListBox::updateExtent(const char* text) {
    const int width = extentOf(toQString(CString(text)));
    if (width > maxExtent) {
        maxExtent = width;
        applyExtent();
    }
}

void CExtentListBox::resetContent() {
    clear();
    maxExtent = 0;
    applyExtent();
}

int CExtentListBox::deleteString(int index) {
    if (index < 0 || index >= count())
        return LB_ERR;
    delete takeItem(index);
    maxExtent = 0;
    for (int row = 0; row < count(); ++row)
        maxExtent = std::max(maxExtent, extentOf(item(row)->text()));
    applyExtent();
    return count();
}

int CExtentListBox::getText(int index, CString& out) const {
    if (index < 0 || index >= count())
        return LB_ERR;
    out = fromQString(item(index)->text());
    return out.GetLength();
}

int CExtentListBox::getCurSel() const {
    const int row = currentRow();
    return row >= 0 && item(row)->isSelected() ? row : LB_ERR;
}

int CExtentListBox::setCurSel(int index) {
    if (index < -1 || index >= count())
        return LB_ERR;
    if (index == -1) {
        clearSelection();
        setCurrentRow(-1);
        return LB_ERR;
    }
    setCurrentRow(index);
    return index;
}

void CExtentListBox::updateGeometries() {
    QListWidget::updateGeometries();
    applyExtent();
}

void CExtentListBox::applyExtent() {
    // The scroll range is the part of the extent that does not fit the viewport, as a list
    // box with a horizontal extent scrolls.
    horizontalScrollBar()->setRange(0, std::max(0, maxExtent - viewport()->width()));
    horizontalScrollBar()->setPageStep(viewport()->width());
}
