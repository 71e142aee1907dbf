// A reading of a FLAC file's metadata blocks that takes what libFLAC refuses, as mutagen
// does: a comment or picture block whose stated length is shorter than its content (written
// so by some taggers) is taken whole, and the next block is looked for where its content
// ends. Every other length must hold, and every length stays inside the file, so a hostile
// file costs no more memory than its own size. A file it had to mend is damaged, and so is
// one whose blocks state more than their content holds, a seek table or cue sheet whose
// length does not add up, or a file whose audio does not begin where the last block ends
// (a padding that lies, a block after the last): unsound() names what a writer would make
// worse, and writers leave such a file alone.
//
// One object serves one thread at a time; the file view stays the caller's.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "platform/CString.h"

namespace platform {
class FileView;
}

class FlacMetadataWalk {
public:
    struct Picture {
        uint32_t type = 0;
        std::string mime;
        std::string description;
        uint32_t width = 0, height = 0, depth = 0;
        std::string data;
    };

    // Reads every block up to the last; false with error() when the file is no FLAC file,
    // a block cannot be read or runs past the file, or there is no stream information.
    bool read(platform::FileView& file);

    unsigned sampleRate() const { return sampleRate_; }
    uint64_t totalSamples() const { return totalSamples_; }
    bool hasComments() const { return hasComments_; }
    // The entries of the first comment block, as stored ("NAME=value", UTF-8).
    const std::vector<std::string>& comments() const { return comments_; }
    const std::vector<Picture>& pictures() const { return pictures_; }
    // What had to be mended, in words ("the comment block states 56 bytes but holds 86");
    // "" when every block was as it states.
    const CString& mended() const { return mended_; }
    // After a read: what makes the file unsafe to write (what was mended, and every length
    // that does not add up), in words; "" for a file whose every block holds exactly what it
    // states and whose audio frames begin right after the last block, or end with it.
    const CString& unsound() const { return unsound_; }
    // Where the audio begins: the end of the last block.
    uint64_t audioStart() const { return audioStart_; }
    const CString& error() const { return error_; }

private:
    class Cursor;
    bool readComments(Cursor& at);
    bool readPicture(Cursor& at);
    bool readCueSheet(Cursor& at);
    void noteMended(const char* block, uint32_t stated, uint64_t held);
    void noteUnsound(const CString& what);
    // Checks a block's content, read up to at, against its stated length.
    void checkLength(unsigned type, uint32_t stated, uint64_t held);
    void checkAudioStart(platform::FileView& file);

    unsigned sampleRate_ = 0;
    uint64_t totalSamples_ = 0;
    bool haveStreamInfo_ = false;
    bool hasComments_ = false;
    std::vector<std::string> comments_;
    std::vector<Picture> pictures_;
    uint64_t audioStart_ = 0;
    CString mended_;
    CString unsound_;
    CString error_;
};
