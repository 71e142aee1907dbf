// Bytes in memory read as a file through the stdio-shaped callbacks that libvorbisfile and the
// Ogg comment rewriter take: read as fread (whole elements counted), seek as fseek (-1 outside
// the bytes), tell as ftell. The stream is handed to them as their void* source.
#pragma once

#include <algorithm>
#include <cstdint>
#include <cstdio>
#include <cstring>
#include <string_view>

struct MemoryStream {
    std::string_view bytes;
    size_t position = 0;

    static size_t read(void* buffer, size_t size, size_t count, void* stream) {
        auto* in = static_cast<MemoryStream*>(stream);
        if (size == 0)
            return 0;
        const size_t n = std::min(size * count, in->bytes.size() - in->position) / size;
        std::memcpy(buffer, in->bytes.data() + in->position, n * size);
        in->position += n * size;
        return n;
    }

    static int seek(void* stream, int64_t offset, int whence) {
        auto* in = static_cast<MemoryStream*>(stream);
        const int64_t size = static_cast<int64_t>(in->bytes.size());
        const int64_t base = whence == SEEK_SET   ? 0
                             : whence == SEEK_CUR ? static_cast<int64_t>(in->position)
                                                  : size;
        if (offset < -base || offset > size - base)
            return -1;
        in->position = static_cast<size_t>(base + offset);
        return 0;
    }

    static long tell(void* stream) {
        return static_cast<long>(static_cast<MemoryStream*>(stream)->position);
    }
};
