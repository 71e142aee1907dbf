// A picture in a Vorbis comment, as other players write and read it: the comment
// METADATA_BLOCK_PICTURE holds the base64 text of a FLAC picture block's content (picture
// type, MIME type, description, width, height, depth, colours, data; numbers big-endian).
#pragma once

#include <cstdint>
#include <string>
#include <string_view>

struct VorbisPicture {
    static constexpr const char* kCommentName = "METADATA_BLOCK_PICTURE";
    static constexpr uint32_t kFrontCover = 3;

    uint32_t type = kFrontCover;
    std::string mime;
    std::string description;
    uint32_t width = 0, height = 0, depth = 0, colours = 0;
    std::string data;

    // The comment's value for this picture.
    std::string encode() const;
    // Reads a comment's value; false when it is no base64 text of a whole picture block.
    bool decode(std::string_view text);
};
