#include "player/lists/ListBoxView.h"

#include <QPointer>
#include <algorithm>

CString ListBoxView::text(int row) const {
    CString text;
    list_.GetText(row, text);
    return text;
}

void ListBoxView::fill(const ListRows& given) {
    ListRows sortedRows;
    const ListRows* rows = &given;
    if (sorted_ && sorted_()) {
        sortedRows = given;
        std::stable_sort(
            sortedRows.begin(), sortedRows.end(), [](const ListRow& a, const ListRow& b) {
                return QString::fromUtf8(a.text.c_str())
                           .compare(QString::fromUtf8(b.text.c_str()), Qt::CaseInsensitive) < 0;
            });
        rows = &sortedRows;
    }
    list_.ResetContent();
    list_.InitStorage(static_cast<int>(rows->size()));
    for (const ListRow& row : *rows) {
        const int index = list_.AddString(row.text);
        if (index >= 0)
            list_.SetItemData(index, static_cast<DWORD_PTR>(row.data));
    }
}

void ListBoxView::repaint() {
    QPointer<CSkinListBox> list(&list_);
    QMetaObject::invokeMethod(
        &list_,
        [list] {
            if (list)
                list->refresh();
        },
        Qt::QueuedConnection);
}
