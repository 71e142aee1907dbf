#include "library/PicCache.h"

PicCache::PicCache(int sizeHint) : sizeHint(sizeHint) {
    if (sizeHint > 0)
        entries.InitHashTable(static_cast<UINT>(sizeHint));
}

PicCache::~PicCache() {
    CString key;
    void* value = nullptr;
    for (POSITION pos = entries.GetStartPosition(); pos;) {
        entries.GetNextAssoc(pos, key, value);
        auto* entry = static_cast<PicCacheEntry*>(value);
        delete[] entry->buffer;
        delete entry;
    }
    entries.RemoveAll();
}

void PicCache::add(const CString& key, BYTE* buffer, int size) {
    void* old = nullptr;
    if (entries.Lookup(key, old)) {
        auto* entry = static_cast<PicCacheEntry*>(old);
        if (entry->buffer != buffer)
            delete[] entry->buffer;
        delete entry;
    }
    entries.SetAt(key, new PicCacheEntry{buffer, size});
}

BOOL PicCache::lookup(const CString& key, BYTE** buffer, int* size) const {
    void* value = nullptr;
    if (!entries.Lookup(key, value))
        return 0;
    const auto* entry = static_cast<const PicCacheEntry*>(value);
    if (buffer)
        *buffer = entry->buffer;
    if (size)
        *size = entry->size;
    return 1;
}
