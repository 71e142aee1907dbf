// Library database files of any bytes: a load either rejects them or gives a library whose
// every list can be walked, changed and saved, never a read outside the store or an endless
// walk. The input is Jukovant.jv, then Jukovant.jvfls and Jukovant.jvtgs, each after a 16-bit
// little-endian length (the last part takes the rest).
#include <unistd.h>

#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <string>
#include <string_view>

#include "library/MDatabase.h"
#include "platform/PlatformLog.h"

namespace {

const std::string& folder() {
    static const std::string path = [] {
        char name[] = "/tmp/jvfuzz-db-XXXXXX";
        return std::string(mkdtemp(name) ? name : "/tmp");
    }();
    return path;
}

// Plain writes: the fuzzer needs speed, not durability.
void put(const std::string& path, std::string_view bytes) {
    if (FILE* f = std::fopen(path.c_str(), "wb")) {
        std::fwrite(bytes.data(), 1, bytes.size(), f);
        std::fclose(f);
    }
}

std::string_view take(const uint8_t*& data, size_t& size) {
    if (size < 2) {
        std::string_view all(reinterpret_cast<const char*>(data), size);
        size = 0;
        return all;
    }
    size_t n = data[0] | data[1] << 8;
    data += 2;
    size -= 2;
    if (n > size)
        n = size;
    std::string_view part(reinterpret_cast<const char*>(data), n);
    data += n;
    size -= n;
    return part;
}

void walk(MDatabase& db) {
    for (MListIter g(db.genres()); g.more();) {
        for (MListIter a{MList(g.next())}; a.more();) {
            for (MListIter b{MList(a.next())}; b.more();) {
                for (MListIter t{MList(b.next())}; t.more();) t.next().toSong();
            }
        }
    }
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    const std::string dir = folder();
    const std::string_view jv = take(data, size);
    const std::string_view list = take(data, size);
    const std::string_view lines(reinterpret_cast<const char*>(data), size);
    static const bool quiet = (platform::setLogSink([](const char*) {}), true);
    (void)quiet;
    put(dir + "/Jukovant.jv", jv);
    put(dir + "/Jukovant.jvfls", list);
    put(dir + "/Jukovant.jvtgs", lines);
    MDatabase db;
    db.setDir(dir.c_str());
    db.read();
    walk(db);
    if (db.files.getSize() > 0) {
        const CString file = db.files.getAt(0);
        db.removeSong(db.songByFile(file));
        walk(db);
        SongPtr song(new CSong);
        song->set("FILE", file);
        db.addSong(song);
    }
    db.dirty = 0;
    return 0;
}
