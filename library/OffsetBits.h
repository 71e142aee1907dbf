// One bit for each byte offset of a store, all clear at first: what the load check marks
// (where records start, which it has walked). A large store needs tens of MiB of them, which
// are taken straight from the system, zeroed already and in huge pages where it offers them
// on request: clearing them and faulting them in a page at a time cost more than the check.
// One thread at a time.
#pragma once

#include <cstddef>
#include <cstdint>

class OffsetBits {
public:
    // Bits for offsets 0 to count - 1; std::bad_alloc when memory runs out, as a vector's.
    explicit OffsetBits(size_t count);
    OffsetBits(const OffsetBits&) = delete;
    OffsetBits& operator=(const OffsetBits&) = delete;
    ~OffsetBits();

    size_t size() const { return count_; }
    // Offsets at or past size() are clear and cannot be set.
    bool test(size_t offset) const {
        return offset < count_ && (words_[offset / 64] >> (offset % 64) & 1) != 0;
    }
    void set(size_t offset) {
        if (offset < count_)
            words_[offset / 64] |= uint64_t{1} << (offset % 64);
    }

private:
    uint64_t* words_ = nullptr;
    size_t count_ = 0;
    size_t bytes_ = 0;  // of the mapping
};
