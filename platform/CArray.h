// Growable array with the MFC array operations; indices are ints as in the callers.
// Elements are always passed in by const reference, whatever ARG_TYPE names.
#pragma once

#include <algorithm>
#include <vector>

template <typename TYPE, typename ARG_TYPE = const TYPE&>
class CArray {
public:
    CArray() = default;
    virtual ~CArray() = default;
    CArray(const CArray&) = default;
    CArray& operator=(const CArray&) = default;
    CArray(CArray&&) noexcept = default;
    CArray& operator=(CArray&&) noexcept = default;

    int GetSize() const { return static_cast<int>(items_.size()); }
    int GetCount() const { return GetSize(); }
    bool IsEmpty() const { return items_.empty(); }
    int GetUpperBound() const { return GetSize() - 1; }
    void SetSize(int newSize, int growBy = -1) {
        (void)growBy;
        items_.resize(static_cast<size_t>(std::max(newSize, 0)));
    }
    void RemoveAll() { items_.clear(); }

    TYPE& GetAt(int i) { return items_.at(static_cast<size_t>(i)); }
    const TYPE& GetAt(int i) const { return items_.at(static_cast<size_t>(i)); }
    TYPE& ElementAt(int i) { return GetAt(i); }
    TYPE& operator[](int i) { return GetAt(i); }
    const TYPE& operator[](int i) const { return GetAt(i); }
    void SetAt(int i, const TYPE& value) { GetAt(i) = value; }
    void SetAtGrow(int i, const TYPE& value) {
        if (i >= GetSize())
            SetSize(i + 1);
        GetAt(i) = value;
    }
    TYPE* GetData() { return items_.data(); }
    const TYPE* GetData() const { return items_.data(); }

    int Add(const TYPE& value) {
        items_.push_back(value);
        return GetSize() - 1;
    }
    // Appends other's elements and returns the index of the first appended one.
    int Append(const CArray& other) {
        const int first = GetSize();
        items_.insert(items_.end(), other.items_.begin(), other.items_.end());
        return first;
    }
    void Copy(const CArray& other) { items_ = other.items_; }
    void InsertAt(int i, const TYPE& value, int count = 1) {
        if (i > GetSize())
            SetSize(i);
        items_.insert(items_.begin() + i, static_cast<size_t>(std::max(count, 0)), value);
    }
    void RemoveAt(int i, int count = 1) {
        items_.erase(items_.begin() + i, items_.begin() + std::min(i + count, GetSize()));
    }

    void Reserve(int n) { items_.reserve(static_cast<size_t>(std::max(n, 0))); }

protected:
    std::vector<TYPE> items_;
};
