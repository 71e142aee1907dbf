// Hash map from CString to VALUE that walks its entries in the MFC map's own order:
// bucket 0 to n-1 (n is 17 unless set with InitHashTable while empty), and within a
// bucket the most recently entered key first. The hash of a key is h = h * 33 + c over its
// bytes taken as signed chars, in wrapping 32-bit arithmetic. Stored files and visible
// lists depend on this order, so it must not change.
//
// The entries live in blocks of blockSize made at once (an entry removed is kept for the next
// one entered), so a small map costs a few allocations however many keys it gets.
#pragma once

#include <cstdint>
#include <vector>

#include "platform/CString.h"
#include "platform/WinTypes.h"

template <typename VALUE>
class CMapStringToValue {
public:
    static constexpr UINT kDefaultHashSize = 17;

    explicit CMapStringToValue(int blockSize = 10) : blockSize_(blockSize > 0 ? blockSize : 10) {}
    CMapStringToValue(const CMapStringToValue&) = delete;
    CMapStringToValue& operator=(const CMapStringToValue&) = delete;
    ~CMapStringToValue() { RemoveAll(); }

    static uint32_t HashKey(const char* key) {
        uint32_t h = 0;
        for (const char* p = key; *p; ++p) {
            h = h * 33u + static_cast<uint32_t>(static_cast<int32_t>(static_cast<signed char>(*p)));
        }
        return h;
    }

    int GetCount() const { return count_; }
    int GetSize() const { return count_; }
    bool IsEmpty() const { return count_ == 0; }
    UINT GetHashTableSize() const { return hashSize_; }

    // Sets the bucket count; only takes effect while the map is empty.
    void InitHashTable(UINT size) {
        if (count_ == 0 && size > 0) {
            buckets_.clear();
            hashSize_ = size;
        }
    }

    BOOL Lookup(const char* key, VALUE& value) const {
        const Assoc* a = find(key);
        if (!a)
            return FALSE;
        value = a->value;
        return TRUE;
    }
    const VALUE* PLookup(const char* key) const {
        const Assoc* a = find(key);
        return a ? &a->value : nullptr;
    }

    VALUE& operator[](const char* key) {
        if (Assoc* a = find(key))
            return a->value;
        if (buckets_.empty())
            buckets_.assign(hashSize_, nullptr);
        const uint32_t h = HashKey(key);
        Assoc* a = newAssoc();
        a->key = key;
        a->hash = h;
        Assoc*& head = buckets_[h % hashSize_];
        a->next = head;
        head = a;
        ++count_;
        return a->value;
    }
    void SetAt(const char* key, const VALUE& value) { (*this)[key] = value; }

    BOOL RemoveKey(const char* key) {
        if (buckets_.empty())
            return FALSE;
        const uint32_t h = HashKey(key);
        for (Assoc** link = &buckets_[h % hashSize_]; *link; link = &(*link)->next) {
            if ((*link)->key == key) {
                Assoc* dead = *link;
                *link = dead->next;
                freeAssoc(dead);
                --count_;
                return TRUE;
            }
        }
        return FALSE;
    }

    void RemoveAll() {
        buckets_.clear();
        while (blocks_) {
            Assoc* before = blocks_->next;
            delete[] blocks_;
            blocks_ = before;
        }
        free_ = nullptr;
        used_ = 0;
        count_ = 0;
    }

    // Calls visit(key, value) with each entry, in the order of GetNextAssoc, without copies.
    // visit must not add or remove entries.
    template <typename Visit>
    void ForEach(Visit visit) const {
        for (const Assoc* a = firstFrom(0); a;
             a = a->next ? a->next : firstFrom(a->hash % hashSize_ + 1))
            visit(a->key, static_cast<const VALUE&>(a->value));
    }

    // The first GetNextAssoc finds the first entry when it runs, so entries removed between
    // the two calls are never visited. GetNextAssoc computes the following position before
    // it returns, so removing the entry just returned does not disturb the walk.
    POSITION GetStartPosition() const { return count_ == 0 ? nullptr : beforeStart(); }

    void GetNextAssoc(POSITION& pos, CString& key, VALUE& value) const {
        const Assoc* a = pos == beforeStart() ? firstFrom(0) : static_cast<const Assoc*>(pos);
        if (!a) {
            pos = nullptr;
            key.Empty();
            value = VALUE();
            return;
        }
        key = a->key;
        value = a->value;
        const Assoc* next = a->next ? a->next : firstFrom(a->hash % hashSize_ + 1);
        pos = const_cast<Assoc*>(next);
    }

private:
    struct Assoc : __POSITION {
        CString key;
        VALUE value{};
        uint32_t hash = 0;
        Assoc* next = nullptr;
    };
    // An entry with an empty key and value: one removed before, else the next of the newest
    // block.
    Assoc* newAssoc() {
        if (Assoc* a = free_) {
            free_ = a->next;
            a->next = nullptr;
            return a;
        }
        if (!blocks_ || used_ == blockSize_) {
            // Entry 0 of a block only links to the block made before it.
            Assoc* block = new Assoc[static_cast<size_t>(blockSize_) + 1];
            block->next = blocks_;
            blocks_ = block;
            used_ = 0;
        }
        return &blocks_[++used_];
    }
    void freeAssoc(Assoc* a) {
        a->key.Empty();
        a->value = VALUE();
        a->next = free_;
        free_ = a;
    }

    static POSITION beforeStart() { return reinterpret_cast<POSITION>(static_cast<uintptr_t>(-1)); }

    Assoc* find(const char* key) const {
        if (buckets_.empty())
            return nullptr;
        for (Assoc* a = buckets_[HashKey(key) % hashSize_]; a; a = a->next) {
            if (a->key == key)
                return a;
        }
        return nullptr;
    }
    const Assoc* firstFrom(UINT bucket) const {
        for (UINT b = bucket; b < buckets_.size(); ++b) {
            if (buckets_[b])
                return buckets_[b];
        }
        return nullptr;
    }

    std::vector<Assoc*> buckets_;
    UINT hashSize_ = kDefaultHashSize;
    int count_ = 0;
    int blockSize_;
    // The newest block of entries (see newAssoc).
    Assoc* blocks_ = nullptr;
    // Entries of the blocks_ taken so far; removed entries waiting to be taken again.
    int used_ = 0;
    Assoc* free_ = nullptr;
};

class CMapStringToString : public CMapStringToValue<CString> {
public:
    using CMapStringToValue<CString>::CMapStringToValue;
};

class CMapStringToPtr : public CMapStringToValue<void*> {
public:
    using CMapStringToValue<void*>::CMapStringToValue;
};
