/*
 * Each row record points by offset and length into one text block. New text is appended to the end
 * of the block whatever the row's index, so block order and display order can differ. remove only
 * counts the dead bytes, and squeeze later copies the live texts and rewrites the offsets.
 */
#include "controls/widgets/ListRowModel.h"

#include <limits>
#include <new>

namespace {
// Deleted text is squeezed out once there is this much of it and it is half the block.
constexpr size_t kSqueezeFloor = 64 * 1024;
}  // namespace

int ListRowModel::add(const CString& text) {
    return insert(-1, text);
}

int ListRowModel::insert(int index, const CString& text) {
    if (index < -1 || index > count())
        return LB_ERR;
    const size_t length = static_cast<size_t>(text.GetLength());
    // Offsets are 32 bits wide, so the whole block must fit, deleted text included until it is
    // squeezed out.
    if (texts_.size() + length > std::numeric_limits<uint32_t>::max() ||
        rows_.size() >= static_cast<size_t>(std::numeric_limits<int>::max()))
        return LB_ERRSPACE;
    const int at = index == -1 ? count() : index;
    const Row row{static_cast<uint32_t>(texts_.size()), static_cast<uint32_t>(length), 0};
    try {
        texts_.append(text.c_str(), length);
        rows_.insert(rows_.begin() + at, row);
    } catch (const std::bad_alloc&) {
        // If the row insertion fails, the text is already in the block; cutting back to the old
        // length removes it.
        texts_.resize(row.offset);
        return LB_ERRSPACE;
    }
    if (selection_ >= at)
        ++selection_;
    // Inserting at the top row itself leaves top_ alone, so the new row is the first shown; a
    // selected row at that index moves down instead.
    if (top_ > at)
        ++top_;
    return at;
}

int ListRowModel::remove(int index) {
    if (!valid(index))
        return LB_ERR;
    // Counted before the erase, which destroys the length.
    deadBytes_ += rows_[static_cast<size_t>(index)].length;
    rows_.erase(rows_.begin() + index);
    if (selection_ == index)
        selection_ = -1;
    else if (selection_ > index)
        --selection_;
    if (top_ > index)
        --top_;
    // With 70,000 dead bytes, a block of 130,000 is squeezed and one of 200,000 is not.
    if (deadBytes_ >= kSqueezeFloor && deadBytes_ * 2 > texts_.size())
        squeeze();
    return count();
}

void ListRowModel::squeeze() {
    std::string kept;
    kept.reserve(texts_.size() - deadBytes_);
    for (Row& row : rows_) {
        const auto offset = static_cast<uint32_t>(kept.size());
        kept.append(texts_, row.offset, row.length);
        row.offset = offset;
    }
    texts_.swap(kept);
    deadBytes_ = 0;
}

void ListRowModel::clear() {
    // The room stays: lists are emptied to be filled again, often to the same size.
    rows_.clear();
    texts_.clear();
    deadBytes_ = 0;
    selection_ = -1;
    top_ = 0;
}

void ListRowModel::reserve(int rows) {
    if (rows <= 0)
        return;
    try {
        rows_.reserve(static_cast<size_t>(rows));
    } catch (const std::exception&) {
        // Only a hint: the rows are still added one by one.
    }
}

std::string_view ListRowModel::text(int index) const {
    if (!valid(index))
        return {};
    const Row& row = rows_[static_cast<size_t>(index)];
    return std::string_view(texts_).substr(row.offset, row.length);
}

int ListRowModel::setData(int index, DWORD_PTR data) {
    if (!valid(index))
        return LB_ERR;
    rows_[static_cast<size_t>(index)].data = data;
    return 0;
}

DWORD_PTR ListRowModel::data(int index) const {
    // An invalid index gives a value with all bits set, which a stored datum could also have.
    return valid(index) ? rows_[static_cast<size_t>(index)].data : static_cast<DWORD_PTR>(LB_ERR);
}

int ListRowModel::select(int index) {
    selection_ = valid(index) ? index : -1;
    return selection_ == -1 ? LB_ERR : selection_;
}
