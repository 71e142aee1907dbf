// Hash map from CString to VALUE that walks its entries in the MFC map's own order:
// bucket 0 to n-1 (n is 17 unless set with InitHashTable while empty), and within a
// bucket the most recently entered key first. The hash of a key is h = h * 33 + c over its
// bytes taken as signed chars, in wrapping 32-bit arithmetic. Stored files and visible
// lists depend on this order, so it must not change.
#pragma once

#include <cstdint>
#include <vector>

#include "platform/CString.h"
#include "platform/WinTypes.h"

template <typename VALUE>
class CMapStringToValue {
public:
    static constexpr UINT kDefaultHashSize = 17;

    explicit CMapStringToValue(int blockSize = 10) { (void)blockSize; }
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
        auto* a = new Assoc{CString(key), VALUE(), h, nullptr};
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
                delete dead;
                --count_;
                return TRUE;
            }
        }
        return FALSE;
    }

    void RemoveAll() {
        for (Assoc*& head : buckets_) {
            while (head) {
                Assoc* next = head->next;
                delete head;
                head = next;
            }
        }
        buckets_.clear();
        count_ = 0;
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
        Assoc(CString k, VALUE v, uint32_t h, Assoc* n)
            : key(std::move(k)), value(v), hash(h), next(n) {}
        CString key;
        VALUE value;
        uint32_t hash;
        Assoc* next;
    };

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
};

class CMapStringToString : public CMapStringToValue<CString> {
public:
    using CMapStringToValue<CString>::CMapStringToValue;
};

class CMapStringToPtr : public CMapStringToValue<void*> {
public:
    using CMapStringToValue<void*>::CMapStringToValue;
};
