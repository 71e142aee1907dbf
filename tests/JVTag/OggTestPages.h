// Where each page of an Ogg stream starts and how long it is, for tests that reshape files
// page by page. The walk stops at the first bytes that are no page.
#pragma once

#include <string>
#include <vector>

struct OggTestPage {
    size_t offset, size;
};

inline std::vector<OggTestPage> oggPagesOf(const std::string& bytes) {
    std::vector<OggTestPage> pages;
    for (size_t at = 0; at + 27 <= bytes.size() && bytes.compare(at, 4, "OggS") == 0;) {
        const auto segments = static_cast<unsigned char>(bytes[at + 26]);
        size_t size = 27 + segments;
        for (unsigned i = 0; i < segments; ++i)
            size += static_cast<unsigned char>(bytes[at + 27 + i]);
        pages.push_back({at, size});
        at += size;
    }
    return pages;
}
