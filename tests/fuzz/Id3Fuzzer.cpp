// Any bytes as an mp3 file: the ID3v2 walker and the 2.2 and 2.4 converters, id3lib's parse
// of what they let through, the frame dumper, the ID3v1 reader and editor and the MPEG frame
// scan in memory; then
// the mp3 handler on the same bytes in a file (read, info, comments, a write, a picture).
// Never a crash, a hang or a read outside the data.
#include <sys/stat.h>
#include <unistd.h>

#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <string>

#include "JVTag/Id3Helpers.h"
#include "JVTag/Id3Tag.h"
#include "JVTag/Id3v1Tag.h"
#include "JVTag/Id3v24Converter.h"
#include "JVTag/Id3v2Tag.h"
#include "JVTag/JVTag.h"
#include "JVTag/MpegDuration.h"

namespace {

// A folder of its own for the file cases, removed when the fuzzer ends. Never freed, so
// that it outlives the exit handler that removes it.
const std::string& workFolder() {
    static const std::string* folder = [] {
        std::string pattern =
            (std::filesystem::exists("/dev/shm") ? std::string("/dev/shm") : std::string("/tmp")) +
            "/id3fuzz-XXXXXX";
        if (!mkdtemp(pattern.data()))
            std::abort();
        return new std::string(pattern);
    }();
    static const bool cleanup = std::atexit([] { std::filesystem::remove_all(*folder); }) == 0;
    (void)cleanup;
    return *folder;
}

void inMemory(const std::string& bytes) {
    Id3v24Converter converter;
    std::string converted;
    converter.convert(bytes, converted);

    Id3v2Tag v2;
    if (v2.load(bytes)) {
        Id3Tag id3;
        id3.parseV2(3, v2.frames);
        JVTag record;
        KVMap counts;
        record.countMap = &counts;
        record.collectInfo = 1;
        record.collectComments = 1;
        dumpId3Frames(id3.get(), record);
        id3Artist(id3.get());
        id3Genre(id3.get());
        id3.renderV2();
        id3.renderV1();
    }
    if (bytes.size() >= 128) {
        Id3Tag v1;
        v1.parseV1(std::string_view(bytes).substr(bytes.size() - 128));
        JVTag record;
        dumpId3Frames(v1.get(), record);
        Id3v1Tag edit(bytes.substr(bytes.size() - 128));
        for (const char* key : {"TIT2", "TRCK", "COMM", "TCON", "TYER"})
            edit.set(key, "(17)3/12 \xE2\x98\xBA comment longer than thirty bytes");
    }
    MpegDuration::measure(
        [&](uint64_t offset, uint8_t* buffer, size_t size) -> size_t {
            if (offset >= bytes.size())
                return 0;
            size = std::min<size_t>(size, bytes.size() - offset);
            std::memcpy(buffer, bytes.data() + offset, size);
            return size;
        },
        0, bytes.size());
}

void inAFile(const std::string& bytes) {
    const std::string path = workFolder() + "/fuzz.mp3";
    {
        std::ofstream out(path, std::ios::binary | std::ios::trunc);
        out.write(bytes.data(), static_cast<std::streamsize>(bytes.size()));
    }
    JVTag reader;
    reader.read(path.c_str(), 1);
    JVTag info;
    info.getInfo(path.c_str());
    double gain = 0;
    JVTag().getComments(path.c_str(), &gain);
    JVTag counted;
    counted.hasMultipleValues(path.c_str());

    JVTag writer(path.c_str());
    writer.set("TIT2", "T\xC3\xAFtle \xE2\x98\xBA");
    writer.set("TRCK", "300/400");
    writer.set("COMM", "comment");
    writer.write();
    BYTE picture[60] = {1, 2, 3};
    BYTE* data = picture;
    int length = sizeof picture;
    writer.set("mimetype", "image/png");
    writer.setArt(path.c_str(), &data, &length);
    BYTE* art = nullptr;
    int artLength = 0;
    if (JVTag().getArt(path.c_str(), &art, &artLength, ""))
        delete[] art;
}

}  // namespace

// id3lib deletes the iterators it hands out through a base class without a virtual
// destructor (and its callers must do the same): a size mismatch on delete that the
// allocator ignores. Every other check stays on.
extern "C" const char* __asan_default_options() {
    return "new_delete_type_mismatch=0";
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    const std::string bytes(reinterpret_cast<const char*>(data), size);
    inMemory(bytes);
    inAFile(bytes);
    return 0;
}
