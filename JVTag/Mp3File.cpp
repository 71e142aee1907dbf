/*
 * Finds the ID3v2 tag at the start of an MP3 file and the ID3v1 tag at its end, measures the audio
 * between them, and rewrites the file with other tags around the same audio. open() comes first:
 * it sets the size and the buffered head that readAt() relies on, and stores both tags.
 * replaceTags() writes a new copy in file order and commits it as the last step.
 */
#include "JVTag/Mp3File.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <climits>
#include <cstdlib>
#include <cstring>
#include <vector>

#include "JVTag/Id3v2Frames.h"
#include "platform/AtomicFile.h"
#include "platform/PathName.h"

namespace {

// One read at the start usually holds the ID3v2 tag and the first frames of the audio.
constexpr size_t kHeadSize = 16 * 1024;
// Audio is copied in steps of at most 1 MiB, so memory use does not grow with the file.
constexpr size_t kCopyChunk = 1 << 20;

// The buffer of the first bytes of the last file this thread closed: a scan opens thousands
// one after another, and a fresh buffer each time costs an allocation and zeroed pages.
thread_local std::string spareHead;

}  // namespace

// Keeps the larger of the two buffers for the next file on this thread; the smaller one is freed
// with this object.
Mp3File::~Mp3File() {
    if (head_.capacity() > spareHead.capacity())
        spareHead.swap(head_);
}

// The path follows the text, which is why some messages end in "of" or "in".
bool Mp3File::fail(const char* what) {
    error_.Format("%s %s", what, path_.c_str());
    return false;
}

bool Mp3File::open(const CString& path) {
    path_ = path;
    if (!file_.open(path)) {
        error_ = file_.error();
        return false;
    }
    size_ = file_.size();

    if (head_.capacity() < spareHead.capacity())
        head_.swap(spareHead);
    // A file shorter than kHeadSize gets a head of its own length, so a short read below is a real
    // failure.
    head_.resize(static_cast<size_t>(std::min<uint64_t>(size_, kHeadSize)));
    const ssize_t got = file_.readAt(0, head_.data(), head_.size());
    if (got != static_cast<ssize_t>(head_.size()))
        return fail("cannot read");

    if (head_.size() >= Id3v2Frames::kHeaderSize && head_.compare(0, 3, "ID3") == 0) {
        const uint64_t tagSize =
            Id3v2Frames::tagSize(reinterpret_cast<const uint8_t*>(head_.data()));
        if (tagSize == 0)
            return fail("damaged or unsupported ID3v2 header in");
        // Tested before v2_ is sized, so a damaged header cannot make it allocate more than the
        // file's length.
        if (tagSize > size_)
            return fail("the ID3v2 tag runs past the end of");
        if (tagSize > INT_MAX)
            return fail("the ID3v2 tag is too large in");
        // A tag of 2,000 bytes is copied from the head; one of 300,000 needs a second read.
        if (tagSize <= head_.size()) {
            v2_.assign(head_, 0, static_cast<size_t>(tagSize));
        } else {
            v2_.resize(static_cast<size_t>(tagSize));
            if (readAt(0, reinterpret_cast<uint8_t*>(v2_.data()), v2_.size()) != v2_.size())
                return fail("cannot read the ID3v2 tag of");
        }
    }
    // Requires room for both tags, so bytes inside the ID3v2 tag are not mistaken for an ID3v1
    // tag.
    if (size_ >= v2_.size() + kV1Size) {
        std::string tail(kV1Size, '\0');
        if (readAt(size_ - kV1Size, reinterpret_cast<uint8_t*>(tail.data()), kV1Size) != kV1Size) {
            return fail("cannot read");
        }
        if (tail.compare(0, 3, "TAG") == 0)
            v1_ = tail;
    }
    return true;
}

// Gives fewer bytes near the end and 0 past it or on an error: in a file of 20,000 bytes, 4,096
// wanted at 19,000 yield 1,000. A request that crosses the end of the head is read wholly from the
// file.
size_t Mp3File::readAt(uint64_t offset, uint8_t* buffer, size_t size) {
    if (offset >= size_ || !file_.isOpen())
        return 0;
    size = static_cast<size_t>(std::min<uint64_t>(size, size_ - offset));
    if (offset + size <= head_.size()) {
        std::memcpy(buffer, head_.data() + offset, size);
        return size;
    }
    const ssize_t got = file_.readAt(offset, buffer, size);
    return got < 0 ? 0 : static_cast<size_t>(got);
}

// Reads through readAt(), so requests within the head cost no file access.
MpegDuration::Result Mp3File::duration() {
    return MpegDuration::measure([this](uint64_t offset, uint8_t* buffer,
                                        size_t size) { return readAt(offset, buffer, size); },
                                 audioBegin(), audioEnd());
}

bool Mp3File::replaceTags(const std::string& v2, const std::string& v1) {
    // Through a symbolic link the file it names is replaced, not the link.
    platform::AtomicFile out(platform::resolvedPath(path_));
    out.expectTarget(platform::stampOf(file_.status()));
    if (!out.openWritable() || !out.write(v2)) {
        error_ = out.error();
        return false;
    }
    std::vector<char> chunk(
        static_cast<size_t>(std::min<uint64_t>(kCopyChunk, audioEnd() - audioBegin())));
    for (uint64_t at = audioBegin(); at < audioEnd();) {
        const size_t want = static_cast<size_t>(std::min<uint64_t>(kCopyChunk, audioEnd() - at));
        const ssize_t got = file_.readAt(at, chunk.data(), want);
        // A short read must stop the copy before commit(), or the new file would lack part of the
        // audio.
        if (got != static_cast<ssize_t>(want)) {
            error_.Format("cannot read the audio of %s", path_.c_str());
            return false;
        }
        if (!out.write(chunk.data(), want)) {
            error_ = out.error();
            return false;
        }
        at += want;
    }
    // The ID3v1 tag has to be the last thing in the file, and commit() runs only when every write
    // has succeeded.
    if (!out.write(v1) || !out.commit()) {
        error_ = out.error();
        return false;
    }
    return true;
}
