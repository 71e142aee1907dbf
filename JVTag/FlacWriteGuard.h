// What a FLAC tag write must leave as it was: the audio frames behind the metadata. libFLAC
// rewrites the metadata blocks from what it parsed, so a block whose content does not add up
// to its stated length comes back a different length than its header says, and the audio
// is lost to every decoder. take() refuses such a file (FlacMetadataWalk::unsound) and keeps
// what is needed to undo the write: the metadata bytes and the audio's length and
// fingerprint. confirm() reads the file back after the write and, when its metadata no
// longer adds up or its audio moved or changed, puts the original back: in place when the
// write was made in place (the audio was not touched then, only the metadata bytes), else by
// replacing the new file with a copy of the original read through the view the write held.
//
// One guard serves one write, on one thread.
#pragma once

#include <cstdint>
#include <string>

#include "platform/CString.h"

namespace platform {
class FileView;
}

class FlacWriteGuard {
public:
    // Checks the opened file and keeps its metadata and its audio's fingerprint; false with
    // the reason when the file is damaged or cannot be read.
    bool take(platform::FileView& original, CString& reason);
    // After the write to target (the file the name leads to): true when target holds sound
    // metadata followed by the same audio; otherwise the original is put back and the reason
    // says what went wrong and whether the undo worked. original is the view take() read.
    bool confirm(const CString& target, platform::FileView& original, CString& reason);

private:
    // The audio's length and fingerprint from audioStart to the end of file; false when it
    // cannot be read.
    static bool fingerprint(platform::FileView& file, uint64_t audioStart, uint64_t& length,
                            uint64_t& hash);
    // Why target does not hold the original audio behind sound metadata; "" when it does.
    CString check(const CString& target);
    bool restore(const CString& target, platform::FileView& original, CString& reason);
    bool restoreInPlace(const CString& target, platform::FileView& original, CString& reason);

    std::string metadata_;  // the original bytes before the audio
    uint64_t audioLength_ = 0;
    uint64_t audioHash_ = 0;
};
