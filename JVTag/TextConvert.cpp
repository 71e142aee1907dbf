#include "JVTag/TextConvert.h"

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>
#include <string_view>

#include "platform/TextCodec.h"

namespace {

// The code the translation message shows for an empty text (an invalid parameter).
constexpr int kInvalidParameter = 87;

// Valid UTF-8 sequences are kept; every other byte becomes the Latin-1 character it names.
std::string repairUtf8(std::string_view text) {
    if (platform::isValidUtf8(text))
        return std::string(text);
    std::string out;
    size_t i = 0;
    while (i < text.size()) {
        size_t len = 1;
        const auto b = static_cast<unsigned char>(text[i]);
        if (b >= 0xC2 && b <= 0xF4)
            len = b < 0xE0 ? 2 : (b < 0xF0 ? 3 : 4);
        if (len > 1 && i + len <= text.size() && platform::isValidUtf8(text.substr(i, len))) {
            out.append(text.substr(i, len));
        } else {
            len = 1;
            out += platform::latin1ToUtf8(text.substr(i, 1));
        }
        i += len;
    }
    return out;
}

int convert(const char* text, char** out) {
    *out = nullptr;
    if (!text || !*text) {
        std::fprintf(stderr, "Unicode translation error %d\n", kInvalidParameter);
        return -1;
    }
    const std::string result = repairUtf8(text);
    *out = static_cast<char*>(std::malloc(result.size() + 1));
    if (!*out) {
        std::fprintf(stderr, "Out of memory processing string to UTF8\n");
        return -1;
    }
    std::memcpy(*out, result.c_str(), result.size() + 1);
    return 0;
}

}  // namespace

int to_utf8_from_local(const char* text, char** out) {
    return convert(text, out);
}

int from_utf8_to_console(const char* text, char** out) {
    return convert(text, out);
}
