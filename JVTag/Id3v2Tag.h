// An ID3v2 tag as a list of frames in the form the rest of the tag code works on, ID3v2.3:
// a 2.4 tag converted (Id3v24Converter), a 2.2 tag converted (Id3v22Converter), a 2.3 tag
// with its compressed frames inflated. Frames are kept byte for byte otherwise, so that a
// write can keep every frame it does not change, including those id3lib cannot parse; a 2.4
// tag also keeps its frames as stored, which a write keeps as 2.4 frames.
#pragma once

#include <string>
#include <string_view>
#include <vector>

#include "JVTag/Id3v22Converter.h"
#include "JVTag/Id3v24Converter.h"
#include "JVTag/Id3v2Frames.h"
#include "platform/CString.h"

class Id3v2Tag {
public:
    using Frame = Id3v2Frames::Frame;

    static constexpr uint16_t kCompressed = 0x0080;
    static constexpr uint16_t kEncrypted = 0x0040;
    static constexpr uint16_t kGrouped = 0x0020;
    // The same flags of a 2.4 frame, and those 2.4 added.
    static constexpr uint16_t kGrouped24 = 0x0040;
    static constexpr uint16_t kCompressed24 = 0x0008;
    static constexpr uint16_t kEncrypted24 = 0x0004;
    static constexpr uint16_t kUnsynchronised24 = 0x0002;
    static constexpr uint16_t kLengthIndicator24 = 0x0001;
    // The header's flag of a tag unsynchronised as a whole.
    static constexpr uint8_t kTagUnsynchronised = 0x80;

    // The whole tag as stored, header included. False with error() when it is malformed or
    // cannot be converted.
    bool load(std::string_view bytes);
    const CString& error() const { return error_; }

    // The tag built from the frames (2.3), with the given padding.
    std::string bytes(size_t padding = 0) const { return Id3v2Frames::build(3, frames, padding); }
    size_t count(const std::string& id) const;
    // Removes every frame with the id; returns how many there were.
    size_t remove(const std::string& id);

    int storedMajor = 0;  // the version in the file: 2, 3 or 4
    // The frames as ID3v2.3 frames.
    std::vector<Frame> frames;
    // For a 2.4 tag, its text frames with each value apart (the frames hold them joined).
    std::vector<Id3v24Converter::TextValues> textValues;
    // For a 2.4 tag, its frames as stored, each readable on its own: a tag-wide
    // unsynchronisation is marked in the flags of every frame, as 2.4 allows.
    std::vector<Frame> frames24;
    // For a 2.2 tag, the identifiers of the frames without a 2.3 form, left out of frames.
    std::vector<std::string> unconverted;

private:
    CString error_;
};
