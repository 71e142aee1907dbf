// Rewrites an ID3v2.4 tag as an ID3v2.3 tag, in memory, so that id3lib (which cannot parse
// 2.4) sees every frame and a write keeps them:
// - frame sizes become plain numbers; unsynchronisation, data length indicators and
//   compression are undone; the extended header and footer go;
// - UTF-8 and big-endian UTF-16 text becomes ISO-8859-1 when every character of the frame
//   fits, else UTF-16 with a byte order mark; several values of a text frame are joined
//   with '/';
// - TDRC becomes TYER (+ TDAT, TIME), TDOR becomes TORY, TIPL and TMCL become IPLS, and
//   TCON's numeric genres become "(n)";
// - frames without a 2.3 form (TSOP, RVA2, ...) keep their identifier, with text converted
//   where they are text frames; encrypted frames are copied as they are.
// A frame that cannot be read (an unknown encoding, a missing terminator, data that does not
// decompress) is left out, as other tag readers leave it out, and named in skipped(); only a
// tag that is no sound 2.4 tag makes the conversion fail.
#pragma once

#include <string>
#include <string_view>
#include <vector>

#include "JVTag/Id3v2Frames.h"
#include "platform/CString.h"

class Id3v24Converter {
public:
    // The whole 2.4 tag (header included) in; a 2.3 tag without padding out. False with
    // error() when the tag is malformed.
    bool convert(std::string_view tag, std::string& out);
    const CString& error() const { return error_; }
    // Why each frame left out by the last conversion was left out.
    const std::vector<CString>& skipped() const { return skipped_; }

    // The values of one text frame (T..., TXXX aside) as the 2.4 tag holds them, UTF-8.
    struct TextValues {
        std::string id;
        std::vector<std::string> values;
    };
    // The text frames of the last conversion in the tag's order, each with all its values:
    // the 2.3 form joins them into one text, which no longer tells them apart.
    const std::vector<TextValues>& textValues() const { return textValues_; }

private:
    // A frame's contents without its own unsynchronisation, compression and extra flag
    // bytes, with its flags in 2.3 form; prefix receives the extra bytes that 2.3 puts
    // before the contents, and opaque is set for contents that cannot be read (encrypted).
    bool unpack(const Id3v2Frames::Frame& frame, bool tagUnsynchronised, Id3v2Frames::Frame& out,
                std::string& prefix, bool& opaque);
    // Appends the 2.3 form of an unpacked frame to frames_.
    bool convertFrame(const Id3v2Frames::Frame& frame, const std::string& prefix);
    bool fail(const std::string& id, const char* reason);

    CString error_;
    std::vector<Id3v2Frames::Frame> frames_;
    std::vector<TextValues> textValues_;
    std::vector<CString> skipped_;
    // Identifiers present in the tag, so that a mapped frame never doubles one.
    std::vector<std::string> present_;
    // TIPL and TMCL entries, gathered into one IPLS frame at the first one's place.
    std::vector<std::string> people_;
    size_t peopleAt_ = 0;
    bool hasPeople_ = false;
};
