#include "controls/ListRowModel.h"

#include <new>

int ListRowModel::add(const CString& text) {
    return insert(-1, text);
}

int ListRowModel::insert(int index, const CString& text) {
    if (index < -1 || index > count())
        return LB_ERR;
    const int at = index == -1 ? count() : index;
    try {
        rows_.insert(rows_.begin() + at, Row{text, 0});
    } catch (const std::bad_alloc&) {
        return LB_ERRSPACE;
    }
    if (selection_ >= at)
        ++selection_;
    if (top_ > at)
        ++top_;
    return at;
}

int ListRowModel::remove(int index) {
    if (!valid(index))
        return LB_ERR;
    rows_.erase(rows_.begin() + index);
    if (selection_ == index)
        selection_ = -1;
    else if (selection_ > index)
        --selection_;
    if (top_ > index)
        --top_;
    return count();
}

void ListRowModel::clear() {
    rows_.clear();
    rows_.shrink_to_fit();
    selection_ = -1;
    top_ = 0;
}

void ListRowModel::reserve(int rows) {
    if (rows > 0)
        rows_.reserve(static_cast<size_t>(rows));
}

const CString& ListRowModel::text(int index) const {
    static const CString kNone;
    return valid(index) ? rows_[static_cast<size_t>(index)].text : kNone;
}

int ListRowModel::setData(int index, DWORD_PTR data) {
    if (!valid(index))
        return LB_ERR;
    rows_[static_cast<size_t>(index)].data = data;
    return 0;
}

DWORD_PTR ListRowModel::data(int index) const {
    return valid(index) ? rows_[static_cast<size_t>(index)].data : static_cast<DWORD_PTR>(LB_ERR);
}

int ListRowModel::select(int index) {
    selection_ = valid(index) ? index : -1;
    return selection_ == -1 ? LB_ERR : selection_;
}

size_t ListRowModel::heapBytes() const {
    size_t bytes = rows_.capacity() * sizeof(Row);
    for (const Row& row : rows_)
        if (row.text.str().capacity() > std::string().capacity())
            bytes += row.text.str().capacity() + 1;
    return bytes;
}
