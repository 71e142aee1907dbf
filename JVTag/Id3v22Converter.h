// The frames of an ID3v2.2 tag in their ID3v2.3 forms. The contents of most 2.2 frames are
// those of their 2.3 counterparts, so a frame keeps its bytes and takes the four-letter
// identifier; the frames iTunes writes for sort orders and compilations (TST, TSA, TSP, TS2,
// TSC, TCP, and its grouping and movement frames) take the identifiers other tag readers give
// them (TSOT, TSOA, TSOP, TSO2, TSOC, TCMP, GRP1, MVNM, MVIN). Two frames change on the way:
// a picture's image format ("JPG", "PNG") becomes a MIME type, and a link names the 2.3 form
// of the frame it links. A frame without a 2.3 form (CRM, which 2.3 replaced by frame
// encryption; an identifier no version defines; a link to such a frame) is left out and
// named in unconverted().
#pragma once

#include <string>
#include <string_view>
#include <vector>

#include "JVTag/Id3v2Frames.h"

class Id3v22Converter {
public:
    // The 2.3 forms of the frames, in their order.
    std::vector<Id3v2Frames::Frame> convert(const std::vector<Id3v2Frames::Frame>& frames);
    // The identifiers of the frames the last conversion left out, each once, in tag order.
    const std::vector<std::string>& unconverted() const { return unconverted_; }

    // The 2.3 identifier of a 2.2 one; "" when it has none.
    static std::string idOf(std::string_view id22);

private:
    bool convertFrame(const Id3v2Frames::Frame& frame, Id3v2Frames::Frame& out) const;

    std::vector<std::string> unconverted_;
};
