// Picture headers of any bytes: never a read outside the data.
#include <cstddef>
#include <cstdint>

#include "JVTag/PictureSize.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    uint32_t width = 0, height = 0;
    pictureSize(data, size, width, height);
    return 0;
}
