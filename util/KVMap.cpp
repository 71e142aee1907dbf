#include "util/KVMap.h"

#include "util/String.h"

void KVMap::set(const CString& key, const CString& value) {
    if (key.IsEmpty())
        return;
    entries_[key] = value;
}

CString KVMap::get(const CString& key) {
    CString value;
    entries_.Lookup(key, value);
    return value;
}

int KVMap::contains(const CString& key) const {
    if (entries_.IsEmpty())
        return 0;
    return entries_.PLookup(key) ? 1 : 0;
}

int KVMap::lookup(const CString& key, CString& value) const {
    return entries_.Lookup(key, value) ? 1 : 0;
}

void KVMap::getKeys(CStringList& out) const {
    out.RemoveAll();
    CString key, value;
    for (POSITION pos = entries_.GetStartPosition(); pos;) {
        entries_.GetNextAssoc(pos, key, value);
        out.AddTail(key);
    }
    String::sortList(out);
}

POSITION KVMap::first() {
    getKeys(snapshot_);
    return snapshot_.GetHeadPosition();
}

void KVMap::next(POSITION& pos, CString& key, CString& value) {
    if (!pos) {
        key.Empty();
        value.Empty();
        return;
    }
    key = snapshot_.GetNext(pos);
    value = get(key);
}
