/*
 * Turns a stored tag of version 2.2, 2.3 or 2.4 into one list of 2.3 frames, which counting and
 * removal then work on. load() parses the bytes, sends a 2.2 or 2.4 tag through its converter, and
 * inflates the compressed frames of a 2.3 or converted tag. Every load first clears the earlier
 * results, and a failed one leaves frames empty with the reason in error().
 */
#include "JVTag/Id3v2Tag.h"

#include <algorithm>

#include "util/Logger.h"

namespace {

// Most significant byte first: 00 00 01 02 gives 258. The caller must make sure that four bytes
// are there.
uint32_t bigEndian32(std::string_view bytes) {
    uint32_t value = 0;
    for (size_t i = 0; i < 4; ++i) value = (value << 8) | static_cast<unsigned char>(bytes[i]);
    return value;
}

}  // namespace

bool Id3v2Tag::load(std::string_view bytes) {
    frames.clear();
    textValues.clear();
    frames24.clear();
    unconverted.clear();
    error_.Empty();
    Id3v2Frames parsed;
    if (!parsed.parse(bytes)) {
        error_ = parsed.error();
        return false;
    }
    storedMajor = parsed.major;
    if (parsed.major == 2) {
        Id3v22Converter converter;
        frames = converter.convert(parsed.frames);
        unconverted = converter.unconverted();
        return true;
    }
    if (parsed.major == 4) {
        // Taken before the second parse below, which replaces these frames and the header flags
        // with those of the converted tag.
        frames24 = parsed.frames;
        if (parsed.headerFlags & kTagUnsynchronised) {
            for (Frame& frame : frames24) frame.flags |= kUnsynchronised24;
        }
        Id3v24Converter converter;
        std::string converted;
        if (!converter.convert(bytes, converted)) {
            error_ = converter.error();
            return false;
        }
        textValues = converter.textValues();
        for (const CString& reason : converter.skipped()) logger.log("Id3v2Tag: left out", reason);
        if (!parsed.parse(converted)) {
            error_ = parsed.error();
            return false;
        }
    }
    frames = std::move(parsed.frames);
    // Compressed frames are kept inflated: id3lib's own inflation crashes on bad data.
    // Frames that are also encrypted stay as they are.
    for (Frame& frame : frames) {
        if (!(frame.flags & kCompressed) || (frame.flags & kEncrypted))
            continue;
        // The inflated size fills the first four bytes and a grouped frame adds one group byte, so
        // the zlib data starts at 4 or 5.
        const size_t extra = 4 + ((frame.flags & kGrouped) ? 1 : 0);
        std::string plain;
        // The length test must come first: it guarantees the four bytes bigEndian32() reads and
        // keeps substr() in range.
        if (frame.data.size() <= extra ||
            !Id3v2Frames::decompress(std::string_view(frame.data).substr(extra),
                                     bigEndian32(frame.data), plain) ||
            plain.empty()) {
            error_ = CString("frame ") + frame.id.c_str() + " does not decompress";
            frames.clear();
            return false;
        }
        // The size field goes and the group byte stays, matching the flags: 4 + 1 + 20 stored
        // bytes that inflate to 100 become 101.
        frame.data = frame.data.substr(4, extra - 4) + plain;
        frame.flags &= static_cast<uint16_t>(~kCompressed);
    }
    return true;
}

size_t Id3v2Tag::count(const std::string& id) const {
    return static_cast<size_t>(
        std::count_if(frames.begin(), frames.end(), [&](const Frame& f) { return f.id == id; }));
}

size_t Id3v2Tag::remove(const std::string& id) {
    const size_t before = frames.size();
    frames.erase(
        std::remove_if(frames.begin(), frames.end(), [&](const Frame& f) { return f.id == id; }),
        frames.end());
    return before - frames.size();
}
