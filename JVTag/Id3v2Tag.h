// An ID3v2 tag as a list of frames in the form the rest of the tag code works on: a 2.4 tag
// converted to 2.3 (Id3v24Converter), a 2.3 tag with its compressed frames inflated, a 2.2
// tag as it is. Frames are kept byte for byte otherwise, so that a write can keep every
// frame it does not change, including those id3lib cannot parse.
#pragma once

#include <string>
#include <string_view>
#include <vector>

#include "JVTag/Id3v24Converter.h"
#include "JVTag/Id3v2Frames.h"
#include "platform/CString.h"

class Id3v2Tag {
public:
    using Frame = Id3v2Frames::Frame;

    static constexpr uint16_t kCompressed = 0x0080;
    static constexpr uint16_t kEncrypted = 0x0040;
    static constexpr uint16_t kGrouped = 0x0020;

    // The whole tag as stored, header included. False with error() when it is malformed or
    // cannot be converted.
    bool load(std::string_view bytes);
    const CString& error() const { return error_; }

    // The tag built from the frames, with the given padding.
    std::string bytes(size_t padding = 0) const {
        return Id3v2Frames::build(major, frames, padding);
    }
    size_t count(const std::string& id) const;
    // Removes every frame with the id; returns how many there were.
    size_t remove(const std::string& id);

    int major = 0;        // 2 or 3
    int storedMajor = 0;  // the version in the file: 2, 3 or 4
    std::vector<Frame> frames;
    // For a 2.4 tag, its text frames with each value apart (the frames hold them joined).
    std::vector<Id3v24Converter::TextValues> textValues;

private:
    CString error_;
};
