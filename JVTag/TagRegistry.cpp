#include "JVTag/TagRegistry.h"

#include "JVTag/FlacTag.h"
#include "JVTag/Mp3Tag.h"
#include "JVTag/OggTag.h"
#include "JVTag/WmaTag.h"
#include "util/String.h"

TagRegistry& TagRegistry::instance() {
    static TagRegistry registry;
    return registry;
}

TagRegistry::TagRegistry() {
    for (const char* key : {"TCON", "TPE1", "TALB", "TIT2", "TYER", "TRCK"})
        basicKeys.set(key, "1");
    // Every format the programs read and write.
    add("ogg", new OggTag);
    add("flac", new FlacTag);
    add("wma", new WmaTag);
    add("mp3", new Mp3Tag);
}

TagRegistry::~TagRegistry() {
    CString ext;
    void* handler = nullptr;
    for (POSITION pos = handlers.GetStartPosition(); pos;) {
        handlers.GetNextAssoc(pos, ext, handler);
        delete static_cast<TagHandler*>(handler);
    }
    handlers.RemoveAll();
}

int TagRegistry::add(const CString& ext, TagHandler* handler) {
    const CString key = String::toLower(ext);
    void* old = nullptr;
    if (handlers.Lookup(key, old) && old != handler)
        delete static_cast<TagHandler*>(old);
    handlers[key] = handler;
    return 1;
}

TagHandler* TagRegistry::find(const CString& lowerExt) const {
    const auto* found = handlers.PLookup(lowerExt);
    return found ? static_cast<TagHandler*>(*found) : nullptr;
}

void TagRegistry::extensions(CStringList& list) const {
    CString ext;
    void* handler = nullptr;
    for (POSITION pos = handlers.GetStartPosition(); pos;) {
        handlers.GetNextAssoc(pos, ext, handler);
        list.AddTail(ext);
    }
}
