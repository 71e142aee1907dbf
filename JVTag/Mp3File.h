// An mp3 file as the tag code sees it: an ID3v2 tag at the start, an ID3v1 tag in the last
// 128 bytes, and the audio between them. open() reads both tags with a few positioned reads
// (never the whole file) and keeps the file open for reads of the audio, as it was at open
// (platform::FileView: only regular files, the size taken once); replaceTags() writes the
// same audio with other tags to a temporary file in the same folder and renames it over the
// original (the file a link names; refused when the user may not write it), so that a
// failed write leaves the original as it was.
#pragma once

#include <cstdint>
#include <string>

#include "JVTag/MpegDuration.h"
#include "platform/CString.h"
#include "platform/FileView.h"

class Mp3File {
public:
    static constexpr size_t kV1Size = 128;

    Mp3File() = default;
    // Leaves the buffer of the first bytes to the next file this thread opens.
    ~Mp3File();
    Mp3File(const Mp3File&) = delete;
    Mp3File& operator=(const Mp3File&) = delete;

    // False with error() when the file cannot be read or its ID3v2 tag runs past its end.
    bool open(const CString& path);
    const CString& error() const { return error_; }
    const CString& path() const { return path_; }

    // The whole ID3v2 tag as stored (header included), or empty.
    const std::string& v2Tag() const { return v2_; }
    int v2Major() const { return v2_.empty() ? 0 : static_cast<unsigned char>(v2_[3]); }
    // The 128 bytes of the ID3v1 tag, or empty.
    const std::string& v1Tag() const { return v1_; }
    uint64_t audioBegin() const { return v2_.size(); }
    uint64_t audioEnd() const { return size_ - v1_.size(); }

    size_t readAt(uint64_t offset, uint8_t* buffer, size_t size);
    MpegDuration::Result duration();

    // Writes the file anew with the given tags (an empty text writes no tag of its kind)
    // around the unchanged audio. False with error() when the original stays as it was.
    bool replaceTags(const std::string& v2, const std::string& v1);

private:
    bool fail(const char* what);

    CString path_;
    CString error_;
    platform::FileView file_;
    uint64_t size_ = 0;
    std::string head_;  // the first bytes of the file, kept for the reads that follow
    std::string v2_;
    std::string v1_;
};
