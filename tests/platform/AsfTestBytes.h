// Byte-level helpers for tests that build ASF files or damage real ones. Written from the
// format's documentation, independently of the code under test.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

namespace asftest {

constexpr const char* kHeader = "75B22630-668E-11CF-A6D9-00AA0062CE6C";
constexpr const char* kData = "75B22636-668E-11CF-A6D9-00AA0062CE6C";
constexpr const char* kFileProperties = "8CABDCA1-A947-11CF-8EE4-00C00C205365";
constexpr const char* kContent = "75B22633-668E-11CF-A6D9-00AA0062CE6C";
constexpr const char* kExtended = "D2D0A440-E307-11D2-97F0-00A0C95EA850";
constexpr const char* kHeaderExtension = "5FBF03B5-A92E-11CF-8EE3-00C00C205365";
constexpr const char* kExtensionReserved = "ABD3D211-A9BA-11CF-8EE6-00C00C205365";
constexpr const char* kMetadata = "C5F8CBEA-5BAF-4877-8467-AA8C44FA4CCA";
constexpr const char* kLibrary = "44231C94-9498-49D1-A141-1D134E457054";
constexpr const char* kPadding = "1806D474-CADF-4509-A4BA-9AABCB96AAE8";

inline std::string le(uint64_t v, int bytes) {
    std::string out;
    for (int i = 0; i < bytes; ++i) out += static_cast<char>((v >> (8 * i)) & 0xFF);
    return out;
}

inline uint64_t readLe(const std::string& bytes, size_t at, int n) {
    uint64_t v = 0;
    for (int i = 0; i < n; ++i)
        v |= static_cast<uint64_t>(static_cast<unsigned char>(bytes.at(at + i))) << (8 * i);
    return v;
}

inline void putLe(std::string& bytes, size_t at, uint64_t v, int n) {
    bytes.replace(at, n, le(v, n));
}

// The 16 bytes of a GUID as a file stores them (first three groups little-endian).
inline std::string guid(const char* text) {
    std::string hex;
    for (const char* p = text; *p; ++p) {
        if (*p != '-')
            hex += *p;
    }
    auto byte = [&](int i) {
        return static_cast<char>(std::stoi(hex.substr(i * 2, 2), nullptr, 16));
    };
    std::string out;
    for (int i : {3, 2, 1, 0, 5, 4, 7, 6, 8, 9, 10, 11, 12, 13, 14, 15}) out += byte(i);
    return out;
}

inline std::string object(const char* id, const std::string& body) {
    return guid(id) + le(24 + body.size(), 8) + body;
}

inline std::string utf16(const std::string& ascii, bool terminated = true) {
    std::string out;
    for (char c : ascii) out += std::string(1, c) + '\0';
    if (terminated)
        out += std::string(2, '\0');
    return out;
}

// Play duration in 100-ns units, preroll in milliseconds, as the format stores them.
inline std::string fileProperties(uint64_t playDuration, uint64_t prerollMs) {
    return object(kFileProperties, std::string(16, '\x11') + le(0, 8) + le(0, 8) + le(0, 8) +
                                       le(playDuration, 8) + le(playDuration, 8) +
                                       le(prerollMs, 8) + le(2, 4) + le(0, 4) + le(0, 4) +
                                       le(0, 4));
}

inline std::string headerExtension(const std::string& children) {
    return object(kHeaderExtension,
                  guid(kExtensionReserved) + le(6, 2) + le(children.size(), 4) + children);
}

inline std::string headerObject(const std::vector<std::string>& objects) {
    std::string body;
    for (const std::string& o : objects) body += o;
    return guid(kHeader) + le(30 + body.size(), 8) + le(objects.size(), 4) + "\x01\x02" + body;
}

// A Data Object without packets.
inline std::string dataObject() {
    return object(kData, std::string(16, '\x11') + le(0, 8) + "\x01\x01");
}

// Offset of the first object with that GUID at or after from, or npos.
inline size_t find(const std::string& bytes, const char* id, size_t from = 0) {
    return bytes.find(guid(id), from);
}

}  // namespace asftest
