// The pixel size of a picture held in memory, read from the header of a PNG, JPEG, GIF or
// BMP file. No pixels are decoded.
#pragma once

#include <cstddef>
#include <cstdint>

// TRUE with width and height set when the bytes begin a picture of a known kind.
bool pictureSize(const uint8_t* data, size_t length, uint32_t& width, uint32_t& height);
