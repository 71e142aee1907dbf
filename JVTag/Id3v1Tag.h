// The 128 bytes of an ID3v1 tag, edited one field at a time so that every other field keeps
// its bytes: title, artist and album (30 bytes each), year (4), comment (30 bytes, or 28 and
// a track number in ID3v1.1) and genre code (1). Fields are named by the record's keys (TIT2,
// TPE1, TALB, TYER, COMM, TRCK, TCON). Text is ISO-8859-1: other characters become '?', and
// a text longer than its field is cut. A track number goes in only where the comment leaves
// room (ID3v1.1); a genre ID3v1 has no code for reads as none.
#pragma once

#include <string>
#include <utility>

#include "platform/CString.h"

class Id3v1Tag {
public:
    static constexpr size_t kSize = 128;

    // bytes: a whole ID3v1 tag, "TAG" and 125 bytes.
    explicit Id3v1Tag(std::string bytes) : bytes_(std::move(bytes)) {}

    // Gives the field of the key the value (UTF-8; bytes that are no UTF-8 are taken as
    // ISO-8859-1); an empty value empties it. Returns whether the tag's bytes changed: false
    // also for a key without a field here.
    bool set(const CString& key, const CString& value);

    const std::string& bytes() const { return bytes_; }

private:
    void setText(size_t offset, size_t width, const CString& value);

    std::string bytes_;
};
