// What a read of a FLAC file takes from its metadata -- the stream's sample rate and length
// and the entries of its first comment block -- from one read of the file's start (and a
// few more where the blocks run past it), for a file whose blocks are all as they state.
// Anything out of the ordinary gives up: an ID3v2 tag before the stream, a first block that
// is not the stream information, a block of a reserved or the invalid type, a block running
// past the file, stream information not 34 bytes long, a comment block whose lengths do not
// add up to its own, more than 100,000 comments. Such a file is read by libFLAC instead, as every file was, which takes each of
// those cases in its own way; the files taken here read the same either way.
//
// One object serves one thread at a time; the file view stays the caller's.
#pragma once

#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

namespace platform {
class FileView;
}

class FlacQuickRead {
public:
    FlacQuickRead() = default;
    // Leaves the buffer of the file's start to the next read on this thread.
    ~FlacQuickRead();
    FlacQuickRead(const FlacQuickRead&) = delete;
    FlacQuickRead& operator=(const FlacQuickRead&) = delete;

    // False when the file is not one this reading takes (see above) or cannot be read.
    bool read(platform::FileView& file);

    unsigned sampleRate() const { return sampleRate_; }
    uint64_t totalSamples() const { return totalSamples_; }
    bool hasComments() const { return hasComments_; }
    // The entries of the first comment block as stored ("NAME=value"), valid while the
    // object lives and reads nothing else.
    const std::vector<std::string_view>& comments() const { return comments_; }

private:
    // The n bytes at offset, from the start read at once or read now into buffer; null when
    // the file does not hold them.
    const unsigned char* bytesAt(platform::FileView& file, uint64_t offset, size_t n,
                                 std::string& buffer);
    bool readStreamInfo(const unsigned char* info);
    bool readComments(std::string_view block);

    std::string head_;
    std::string header_;
    std::string info_;
    std::string commentBlock_;
    unsigned sampleRate_ = 0;
    uint64_t totalSamples_ = 0;
    bool hasComments_ = false;
    std::vector<std::string_view> comments_;
};
