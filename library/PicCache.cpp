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

// Self-check of the picture cache: a block comes back with the size it was added with, and
// the cache frees it.

#include <cstring>

#include "selfcheck/SelfCheck.h"

namespace {

class PicCacheCheck : public SelfCheck {
public:
    using SelfCheck::SelfCheck;
    void body(SelfCheckResult& result) override {
        PicCache cache(1000);
        BYTE* block = new BYTE[10];
        std::memcpy(block, "data1", 6);
        cache.add("file1", block, 5);
        BYTE* buffer = nullptr;
        int size = 0;
        const BOOL found = cache.lookup("file1", &buffer, &size);
        SELF_CHECK(result, size == 5, "size == 5");
        const CString test = found && buffer ? reinterpret_cast<const char*>(buffer) : "";
        SELF_CHECK(result, test == "data1", "test == \"data1\"");
    }
};

PicCacheCheck picCacheCheck("PicCacheTest");

}  // namespace
