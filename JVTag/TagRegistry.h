// The handlers of all formats, by lower-cased file extension. The registry owns them; they
// are created at the first use and live until the end of the program.
#pragma once

#include "JVTag/TagHandler.h"
#include "platform/CMapString.h"
#include "platform/CStringList.h"
#include "util/KVMap.h"

class TagRegistry {
public:
    static TagRegistry& instance();

    TagRegistry(const TagRegistry&) = delete;
    TagRegistry& operator=(const TagRegistry&) = delete;
    ~TagRegistry();

    int add(const CString& ext, TagHandler* handler);
    TagHandler* find(const CString& lowerExt) const;
    // The extensions in the handler map's own order.
    void extensions(CStringList& list) const;
    int isBasicKey(const CString& key) { return basicKeys.contains(key); }
    KVMap& getBasicKeys() { return basicKeys; }

private:
    TagRegistry();

    CMapStringToPtr handlers;
    KVMap basicKeys;
};
