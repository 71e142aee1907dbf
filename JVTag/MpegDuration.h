// Play time of MPEG audio (MPEG 1, 2 and 2.5, layers I to III) from its frames, reading as
// little of the file as the stream allows: a Xing/Info or VBRI header in the first frame
// gives the frame count, unless the file is too short for it (cut short: then the frames
// there are counted); a stream whose first frames share one bitrate is timed from its
// byte count; only a stream that changes its bitrate and carries no header is walked frame
// by frame to its end. Bytes before the first frame (junk, false sync words, headers of
// free-format frames) are skipped: a frame counts as the first only when the next frame
// follows where its length says.
#pragma once

#include <cstddef>
#include <cstdint>
#include <functional>

#include "platform/CString.h"

class MpegDuration {
public:
    // Reads up to size bytes at offset into buffer; returns the number read (fewer only at
    // the end of the data or on an error).
    using ReadAt = std::function<size_t(uint64_t offset, uint8_t* buffer, size_t size)>;

    enum class Method { none, xing, vbri, cbr, scan };

    struct Result {
        Method method = Method::none;
        uint64_t firstFrame = 0;  // offset of the first frame (a Xing or VBRI frame included)
        uint64_t frames = 0;      // audio frames; 0 for a CBR stream timed by its bytes
        uint32_t sampleRate = 0;
        uint32_t samplesPerFrame = 0;
        uint32_t bitrate = 0;       // bits per second of the first frame
        int64_t milliseconds = -1;  // -1: no MPEG audio found
    };

    // Measures the audio between the offsets begin and end (end excluded: the start of an
    // ID3v1 tag, or the end of the file).
    static Result measure(const ReadAt& read, uint64_t begin, uint64_t end);
    // The play time in milliseconds as decimal text, "" when it is unknown.
    static CString text(const Result& result);
};
