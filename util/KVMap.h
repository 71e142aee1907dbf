// Map from text key to text value whose iteration always runs over a freshly sorted
// snapshot of the keys (unsigned byte order), so every listing comes out in the same order
// whatever the hash order. Keys are exact; an empty key is never stored; nothing is removed.
//
//     for (POSITION pos = map.first(); pos;) { map.next(pos, key, value); ... }
#pragma once

#include "platform/CMapString.h"
#include "platform/CString.h"
#include "platform/CStringList.h"

class KVMap {
public:
    KVMap() = default;
    KVMap(const KVMap&) = delete;
    KVMap& operator=(const KVMap&) = delete;
    virtual ~KVMap() = default;

    virtual void set(const CString& key, const CString& value);
    virtual CString get(const CString& key);

    int contains(const CString& key) const;
    // The value under key into value; 0 (value untouched) when absent. Never changes the
    // map, so threads that only look up may share one.
    int lookup(const CString& key, CString& value) const;
    void getKeys(CStringList& out) const;
    POSITION first();
    // value is looked up now, so a set() during the walk shows in later next() calls.
    void next(POSITION& pos, CString& key, CString& value);

    int count() const { return entries_.GetCount(); }
    // Sizes the hash table before the first set (see String::array2Map).
    void initHashTable(UINT size) { entries_.InitHashTable(size); }

private:
    CMapStringToString entries_;
    CStringList snapshot_;
};
