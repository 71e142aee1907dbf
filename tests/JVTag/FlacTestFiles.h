// FLAC files for the tests, made with flac and metaflac, and the byte surgery that damages
// them the ways taggers and broken copies do.
#pragma once

#include <gtest/gtest.h>

#include <string>
#include <utility>
#include <vector>

#include "platform/CString.h"
#include "tests/support/Process.h"
#include "tests/support/TempDir.h"

namespace flactest {

inline void run(const std::vector<std::string>& args) {
    const ProcessResult r = runProcess(args);
    ASSERT_EQ(r.status, 0) << args[0] << " " << args[1] << ": " << r.err;
}

// A mono 16-bit FLAC file of exactly `samples` samples at `rate` Hz (a sawtooth), without
// tags.
inline void makeFlac(const CString& path, unsigned rate, unsigned samples) {
    std::string pcm;
    for (unsigned i = 0; i < samples; ++i) {
        const unsigned level = (i * 512) & 0xFFFF;
        pcm += static_cast<char>(level & 0xFF);
        pcm += static_cast<char>(level >> 8);
    }
    const CString raw = path + ".raw";
    TempDir::write(raw, pcm);
    run({"/usr/bin/flac", "-s", "-f", "--force-raw-format", "--endian=little", "--sign=signed",
         "--channels=1", "--bps=16", "--sample-rate=" + std::to_string(rate), "-o", path.str(),
         raw.str()});
    run({"/usr/bin/metaflac", "--remove-all-tags", path.str()});
}

// Replaces the file's comments by these "NAME=value" comments, in this order.
inline void setComments(const CString& path, const std::vector<std::string>& comments) {
    std::vector<std::string> args{"/usr/bin/metaflac", "--remove-all-tags"};
    for (const std::string& comment : comments) args.push_back("--set-tag=" + comment);
    args.push_back(path.str());
    run(args);
}

// Where each metadata block's header starts, by block type, in file order.
inline std::vector<std::pair<unsigned, size_t>> blocksOf(const std::string& bytes) {
    std::vector<std::pair<unsigned, size_t>> blocks;
    for (size_t at = 4; at + 4 <= bytes.size();) {
        const auto header = static_cast<unsigned char>(bytes[at]);
        blocks.push_back({header & 0x7Fu, at});
        if (header & 0x80)
            break;
        at += 4 + (static_cast<unsigned char>(bytes[at + 1]) << 16 |
                   static_cast<unsigned char>(bytes[at + 2]) << 8 |
                   static_cast<unsigned char>(bytes[at + 3]));
    }
    return blocks;
}

// Where the first block of this type starts; 0 (and a test failure) when there is none.
inline size_t blockAt(const std::string& bytes, unsigned type) {
    for (const auto& [blockType, at] : blocksOf(bytes)) {
        if (blockType == type)
            return at;
    }
    ADD_FAILURE() << "no block of type " << type;
    return 0;
}

inline unsigned statedLength(const std::string& bytes, size_t at) {
    return static_cast<unsigned char>(bytes[at + 1]) << 16 |
           static_cast<unsigned char>(bytes[at + 2]) << 8 |
           static_cast<unsigned char>(bytes[at + 3]);
}

// Makes the block of this type state `length` bytes.
inline void state(std::string& bytes, unsigned type, unsigned length) {
    const size_t at = blockAt(bytes, type);
    bytes[at + 1] = static_cast<char>(length >> 16);
    bytes[at + 2] = static_cast<char>(length >> 8);
    bytes[at + 3] = static_cast<char>(length);
}

// Changes the length the block of this type states by delta.
inline void restate(std::string& bytes, unsigned type, int delta) {
    state(bytes, type, statedLength(bytes, blockAt(bytes, type)) + delta);
}

// Comments whose bytes hold 0xA9 (the end of "Caf\xC3\xA9") followed by 256, the length of
// the next comment: see stateCommentsOntoAHeader.
inline std::vector<std::string> cafeComments() {
    return {"TITLE=Title",
            "ARTIST=Artist",
            "ALBUM=Album",
            "GENRE=Caf\xC3\xA9",
            "COMMENT=" + std::string(248, 'x'),
            "DATE=2001"};
}

// Makes the comment block of a file with cafeComments() state only the bytes up to that
// 0xA9: libFLAC then reads "A9 00 01 00" as the header of a last block of 256 bytes and
// takes what follows for audio, while mutagen reads the six comments whole.
inline void stateCommentsOntoAHeader(std::string& bytes) {
    constexpr unsigned kComments = 4;
    const size_t at = blockAt(bytes, kComments);
    const std::string content = bytes.substr(at + 4, statedLength(bytes, at));
    state(bytes, kComments, static_cast<unsigned>(content.find("\xA9\x00\x01", 0, 3)));
}

}  // namespace flactest
