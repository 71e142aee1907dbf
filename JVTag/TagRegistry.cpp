#include "JVTag/TagRegistry.h"

#include "JVTag/FlacTag.h"
#include "JVTag/Mp3Tag.h"
#include "JVTag/OggTag.h"
#include "JVTag/WmaTag.h"
#include "platform/CMapString.h"
#include "util/String.h"

TagRegistry& TagRegistry::instance() {
    static TagRegistry registry;
    return registry;
}

TagRegistry::TagRegistry() {
    for (const char* key : {"TCON", "TPE1", "TALB", "TIT2", "TYER", "TRCK"})
        basicKeys.set(key, "1");
    // Every format the programs read and write.
    add("ogg", std::make_unique<OggTag>());
    // The registered extension of Ogg Vorbis audio, read and written as .ogg is.
    add("oga", std::make_unique<OggTag>());
    add("flac", std::make_unique<FlacTag>());
    add("wma", std::make_unique<WmaTag>());
    add("mp3", std::make_unique<Mp3Tag>());
}

void TagRegistry::add(const CString& ext, std::unique_ptr<const TagHandler> handler) {
    const CString key = String::toLower(ext);
    for (Entry& entry : handlers) {
        if (entry.ext == key) {
            entry.handler = std::move(handler);
            return;
        }
    }
    handlers.push_back({key, std::move(handler)});
}

const TagHandler* TagRegistry::find(const CString& lowerExt) const {
    for (const Entry& entry : handlers) {
        if (entry.ext == lowerExt)
            return entry.handler.get();
    }
    return nullptr;
}

void TagRegistry::extensions(CStringList& list) const {
    // The lists shown and scanned keep the order of the string map's walk.
    CMapStringToPtr order;
    for (const Entry& entry : handlers) order[entry.ext] = nullptr;
    CString ext;
    void* unused = nullptr;
    for (POSITION pos = order.GetStartPosition(); pos;) {
        order.GetNextAssoc(pos, ext, unused);
        list.AddTail(ext);
    }
}
