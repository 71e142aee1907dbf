#include "player/lists/ListBoxView.h"

#include <QPointer>
#include <QString>
#include <algorithm>
#include <cstdint>
#include <numeric>
#include <string_view>
#include <vector>

#include "library/ChunkThreads.h"
#include "library/SortOnThreads.h"

CString ListBoxView::text(int row) const {
    CString text;
    list_.GetText(row, text);
    return text;
}

namespace {

int lowerAscii(int c) {
    return c >= 'A' && c <= 'Z' ? c - 'A' + 'a' : c;
}

// Two names compared as QString compares them ignoring case, for names of ASCII alone: their
// letters folded to lower case, a name that is the other's start first.
int compareAsciiNoCase(std::string_view a, std::string_view b) {
    const size_t common = std::min(a.size(), b.size());
    for (size_t i = 0; i < common; ++i) {
        const int x = lowerAscii(static_cast<unsigned char>(a[i]));
        const int y = lowerAscii(static_cast<unsigned char>(b[i]));
        if (x != y)
            return x - y;
    }
    return a.size() == b.size() ? 0 : a.size() < b.size() ? -1 : 1;
}

bool isAscii(std::string_view text) {
    return std::all_of(text.begin(), text.end(),
                       [](char c) { return static_cast<unsigned char>(c) < 0x80; });
}

}  // namespace

void ListBoxView::orderByName(const ListRows& given) {
    // Each row's name as Qt compares it, ignoring case, made once rather than twice a
    // comparison; a name of ASCII alone is compared as it stands, with no string made (a
    // search's list of every artist found is long, and nearly all such names are ASCII). The
    // names are looked at and the order sorted on several threads, in the order one stable
    // sort gives.
    const size_t n = given.size();
    names_.resize(n);
    keys_.resize(n);
    ascii_.resize(n);
    constexpr size_t kPerThread = 4096;
    ChunkThreads::run(n, kPerThread, [&](size_t begin, size_t end) {
        for (size_t i = begin; i < end; ++i) {
            // As QString::fromUtf8 reads the text: up to its first zero.
            names_[i] = std::string_view(given[i].text.c_str());
            ascii_[i] = isAscii(names_[i]);
            if (!ascii_[i])
                keys_[i] =
                    QString::fromUtf8(names_[i].data(), static_cast<qsizetype>(names_[i].size()));
        }
    });
    order_.resize(n);
    std::iota(order_.begin(), order_.end(), size_t{0});
    const std::vector<std::string_view>& names = names_;
    const std::vector<QString>& keys = keys_;
    const std::vector<uint8_t>& ascii = ascii_;
    stableSortOnThreads(order_, [&](size_t a, size_t b) {
        if (ascii[a] && ascii[b])
            return compareAsciiNoCase(names[a], names[b]) < 0;
        if (!ascii[a] && !ascii[b])
            return keys[a].compare(keys[b], Qt::CaseInsensitive) < 0;
        // ASCII is Latin-1 too: compared with no string made for it.
        if (ascii[a])
            return keys[b].compare(QLatin1String(names[a].data(), names[a].size()),
                                   Qt::CaseInsensitive) > 0;
        return keys[a].compare(QLatin1String(names[b].data(), names[b].size()),
                               Qt::CaseInsensitive) < 0;
    });
    // Only the room stays.
    keys_.clear();
    names_.clear();
}

void ListBoxView::fill(const ListRows& given) {
    list_.ResetContent();
    list_.InitStorage(static_cast<int>(given.size()));
    auto add = [this](const ListRow& row) {
        const int index = list_.AddString(row.text);
        if (index >= 0)
            list_.SetItemData(index, static_cast<DWORD_PTR>(row.data));
    };
    if (sorted_ && sorted_()) {
        orderByName(given);
        for (const size_t i : order_) add(given[i]);
    } else {
        for (const ListRow& row : given) add(row);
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
