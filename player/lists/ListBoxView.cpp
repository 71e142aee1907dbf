#include "player/lists/ListBoxView.h"

#include <QPointer>
#include <QString>
#include <algorithm>
#include <numeric>
#include <vector>

#include "library/ChunkThreads.h"
#include "library/SortOnThreads.h"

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
        // A search's list of every artist found is long: the keys are made and sorted on
        // several threads, in the order one stable sort gives.
        std::vector<QString> keys(given.size());
        constexpr size_t kPerThread = 4096;
        ChunkThreads::run(given.size(), kPerThread, [&](size_t begin, size_t end) {
            for (size_t i = begin; i < end; ++i) keys[i] = QString::fromUtf8(given[i].text.c_str());
        });
        std::vector<size_t> order(given.size());
        std::iota(order.begin(), order.end(), size_t{0});
        stableSortOnThreads(order, [&keys](size_t a, size_t b) {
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
