// A small cache of pictures by key. It owns its entries and their buffers (new[] blocks),
// and frees them when an entry is replaced and when the cache goes.
#pragma once

#include "platform/CMapString.h"
#include "platform/CString.h"
#include "platform/WinTypes.h"

struct PicCacheEntry {
    BYTE* buffer = nullptr;
    int size = 0;
};

class PicCache {
public:
    explicit PicCache(int sizeHint);
    PicCache(const PicCache&) = delete;
    PicCache& operator=(const PicCache&) = delete;
    ~PicCache();

    // Takes the buffer (a new[] block of size bytes); an entry already under the key is freed.
    void add(const CString& key, BYTE* buffer, int size);
    // 1 and the entry's buffer (still the cache's) and size when the key is there, else 0.
    BOOL lookup(const CString& key, BYTE** buffer, int* size) const;

private:
    CMapStringToPtr entries{10};
    int sizeHint;
};
