// PICTURE blocks from picture descriptions ("TYPE|MIME-TYPE|DESCRIPTION|RESOLUTION|FILE")
// and the recognition of PNG, JPEG and GIF data. Both read outside input and check every
// length against the data before reading.
#pragma once

#include <FLAC/format.h>

#include <cstddef>

// A new PICTURE block, or null with *error set to a static text. The file is read whole;
// with MIME type "-->" FILE is a URL stored as the data.
FLAC__StreamMetadata* load_picture_block(const char* argument, const char** error);

// Fills width, height, depth and colours from the block's data by its MIME type; 1 when
// the data gave them.
int sniff_picture_format(FLAC__StreamMetadata* block);

// The same on plain data, for callers without a block.
struct PictureFormat {
    FLAC__uint32 width = 0;
    FLAC__uint32 height = 0;
    FLAC__uint32 depth = 0;
    FLAC__uint32 colors = 0;
};
bool sniff_picture_data(const char* mime_type, const FLAC__byte* data, size_t length,
                        PictureFormat* format);
