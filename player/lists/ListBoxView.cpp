#include "player/lists/ListBoxView.h"

#include <QPointer>
#include <QString>
#include <algorithm>
#include <numeric>
#include <vector>

CString ListBoxView::text(int row) const {
    CString text;
    list_.GetText(row, text);
    return text;
}

void ListBoxView::fill(const ListRows& given) {
    ListRows sortedRows;
    const ListRows* rows = &given;
    if (sorted_ && sorted_()) {
        // Each row's text as Qt compares it, made once rather than twice a comparison (a
        // search's list of 20,000 artists spent most of its filling there).
        std::vector<QString> keys;
        keys.reserve(given.size());
        for (const ListRow& row : given) keys.push_back(QString::fromUtf8(row.text.c_str()));
        std::vector<size_t> order(given.size());
        std::iota(order.begin(), order.end(), size_t{0});
        std::stable_sort(order.begin(), order.end(), [&keys](size_t a, size_t b) {
            return keys[a].compare(keys[b], Qt::CaseInsensitive) < 0;
        });
        sortedRows.reserve(given.size());
        for (const size_t i : order) sortedRows.push_back(given[i]);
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
