// The frames of an ID3v2 tag (versions 2.2, 2.3 and 2.4) as they lie in its bytes, checked
// for structure before any other code trusts them: the tag must hold its declared size and
// every frame must lie inside the tag (an empty frame is left out). Tag-level unsynchronisation
// (2.2, 2.3) is undone and an extended header skipped; frame contents are kept as stored (2.4
// frames still carry their own unsynchronisation and extra flag bytes).
#pragma once

#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

#include "platform/CString.h"

class Id3v2Frames {
public:
    struct Frame {
        std::string id;      // three characters (2.2) or four
        uint16_t flags = 0;  // the two flag bytes (2.3, 2.4); 0 for 2.2
        std::string data;
    };

    static constexpr size_t kHeaderSize = 10;

    // Parses a whole tag, header included. False with error() when it is malformed.
    bool parse(std::string_view tag);

    // A tag of the given major version (2, 3 or 4) holding the frames, without header flags
    // or extended header, with the padding given (the frames as id3lib should see them
    // without). Frame sizes of 2.4 are syncsafe, so a 2.4 frame holds less than 256 MB.
    static std::string build(int major, const std::vector<Frame>& frames, size_t padding = 0);
    // The size of a whole tag from its ten header bytes (0 when they are no ID3v2 header);
    // a footer (2.4) is included.
    static uint64_t tagSize(const uint8_t* header);
    // Undoes unsynchronisation: every 0xFF 0x00 becomes 0xFF.
    static std::string resync(std::string_view bytes);
    // Inflates zlib data of a compressed frame; size is the expected size, 0 when unknown.
    // False when the data does not inflate (to that size).
    static bool decompress(std::string_view data, uint32_t size, std::string& out);

    int major = 0;
    uint8_t headerFlags = 0;
    std::vector<Frame> frames;
    const CString& error() const { return error_; }

private:
    bool fail(const CString& reason);
    // 2.4 frame sizes are syncsafe, but some writers store plain numbers: the plain reading
    // wins when only it lands on the next frame or the end of the frames.
    uint32_t frameSize24(std::string_view body, size_t pos) const;
    bool frameStartsAt(std::string_view body, size_t pos) const;

    CString error_;
};
