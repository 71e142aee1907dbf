// The handlers of all formats, by lower-cased file extension. The registry owns them; they
// are created at the first use (thread-safe) and live until the end of the program. After
// that nothing in it changes, so every thread may look handlers up at once.
#pragma once

#include <memory>
#include <vector>

#include "JVTag/TagHandler.h"
#include "platform/CStringList.h"
#include "util/KVMap.h"

class TagRegistry {
public:
    static TagRegistry& instance();

    TagRegistry(const TagRegistry&) = delete;
    TagRegistry& operator=(const TagRegistry&) = delete;

    const TagHandler* find(const CString& lowerExt) const;
    // The extensions in the order of the program's string map over them.
    void extensions(CStringList& list) const;
    int isBasicKey(const CString& key) const { return basicKeys.contains(key); }
    // The basic keys in sorted order.
    void getBasicKeys(CStringList& keys) const { basicKeys.getKeys(keys); }

private:
    TagRegistry();
    // Stores handler under the lower-cased ext, replacing an earlier one.
    void add(const CString& ext, std::unique_ptr<const TagHandler> handler);

    struct Entry {
        CString ext;
        std::unique_ptr<const TagHandler> handler;
    };
    std::vector<Entry> handlers;
    KVMap basicKeys;
};
