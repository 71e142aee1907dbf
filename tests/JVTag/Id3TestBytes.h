// ID3 tags built byte by byte for the tests: frames of versions 2.2 to 2.4, whole tags,
// ID3v1 tags, and mp3 files made of a fixture's audio with such tags around it.
#pragma once

#include <cstdint>
#include <cstdlib>
#include <string>

#include "tests/support/Fixtures.h"
#include "tests/support/TempDir.h"

namespace id3test {

inline std::string bigEndian(uint32_t value, int bytes) {
    std::string out;
    for (int i = bytes - 1; i >= 0; --i) out += static_cast<char>((value >> (8 * i)) & 0xFF);
    return out;
}

inline std::string syncsafe(uint32_t value) {
    std::string out;
    for (int shift = 21; shift >= 0; shift -= 7) out += static_cast<char>((value >> shift) & 0x7F);
    return out;
}

// Text with its zero bytes: std::string(literal, size) without counting.
template <size_t N>
std::string bytes(const char (&literal)[N]) {
    return std::string(literal, N - 1);
}

inline std::string frame22(const std::string& id, const std::string& data) {
    return id + bigEndian(static_cast<uint32_t>(data.size()), 3) + data;
}

inline std::string frame23(const std::string& id, const std::string& data, uint16_t flags = 0) {
    return id + bigEndian(static_cast<uint32_t>(data.size()), 4) + bigEndian(flags, 2) + data;
}

inline std::string frame24(const std::string& id, const std::string& data, uint16_t flags = 0) {
    return id + syncsafe(static_cast<uint32_t>(data.size())) + bigEndian(flags, 2) + data;
}

// A text frame's contents in ISO-8859-1.
inline std::string latin1(const std::string& text) {
    return std::string(1, '\0') + text;
}

inline std::string tag(int major, const std::string& frames, uint8_t flags = 0,
                       size_t padding = 0) {
    const std::string body = frames + std::string(padding, '\0');
    return "ID3" + std::string(1, static_cast<char>(major)) + std::string(1, '\0') +
           std::string(1, static_cast<char>(flags)) + syncsafe(static_cast<uint32_t>(body.size())) +
           body;
}

inline std::string field(const std::string& text, size_t size) {
    std::string out = text.substr(0, size);
    out.resize(size, '\0');
    return out;
}

// An ID3v1.1 tag.
inline std::string v1(const std::string& title, const std::string& artist, const std::string& album,
                      const std::string& year, const std::string& comment, int track, int genre) {
    return "TAG" + field(title, 30) + field(artist, 30) + field(album, 30) + field(year, 4) +
           field(comment, 28) + std::string(1, '\0') + std::string(1, static_cast<char>(track)) +
           std::string(1, static_cast<char>(genre));
}

// The audio of an untagged fixture (CBR, 1.045 s) with the given tags around it.
inline std::string mp3(const std::string& v2 = "", const std::string& v1Tag = "") {
    return v2 + TempDir::read(fixture("cbr-noheader.mp3").c_str()) + v1Tag;
}

}  // namespace id3test
