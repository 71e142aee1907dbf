#include "JVTag/Id3TextCodec.h"

#include "platform/TextCodec.h"

namespace {

bool startsWith(std::string_view bytes, unsigned char a, unsigned char b) {
    return bytes.size() >= 2 && static_cast<unsigned char>(bytes[0]) == a &&
           static_cast<unsigned char>(bytes[1]) == b;
}

}  // namespace

std::string Id3TextCodec::decode(std::string_view bytes, int encoding) {
    switch (encoding) {
        case kLatin1:
            return platform::latin1ToUtf8(bytes);
        case kUtf16:
            if (startsWith(bytes, 0xFE, 0xFF))
                return platform::utf16beToUtf8(bytes.substr(2));
            if (startsWith(bytes, 0xFF, 0xFE))
                bytes.remove_prefix(2);
            return platform::utf16leToUtf8(bytes);
        case kUtf16be:
            if (startsWith(bytes, 0xFE, 0xFF))
                bytes.remove_prefix(2);
            return platform::utf16beToUtf8(bytes);
        default:
            if (bytes.substr(0, 3) == "\xEF\xBB\xBF")
                bytes.remove_prefix(3);
            return platform::isValidUtf8(bytes) ? std::string(bytes)
                                                : platform::latin1ToUtf8(bytes);
    }
}

bool Id3TextCodec::fitsLatin1(std::string_view utf8) {
    for (size_t i = 0; i < utf8.size(); ++i) {
        const auto b = static_cast<unsigned char>(utf8[i]);
        if (b < 0x80)
            continue;
        if (b != 0xC2 && b != 0xC3)
            return false;
        ++i;
    }
    return true;
}

std::string Id3TextCodec::encode(std::string_view utf8, int encoding) {
    if (encoding != kLatin1)
        return "\xFF\xFE" + platform::utf8ToUtf16le(utf8);
    const std::string utf16 = platform::utf8ToUtf16le(utf8);
    std::string out;
    for (size_t i = 0; i + 1 < utf16.size(); i += 2) {
        const unsigned unit =
            static_cast<unsigned char>(utf16[i]) | (static_cast<unsigned char>(utf16[i + 1]) << 8);
        if (unit >= 0xDC00 && unit < 0xE000)
            continue;  // the second half of a pair, already one '?'
        out += unit <= 0xFF ? static_cast<char>(unit) : '?';
    }
    return out;
}

size_t Id3TextCodec::findTerminator(std::string_view data, size_t pos, int encoding) {
    if (unitSize(encoding) == 1)
        return data.find('\0', pos);
    for (size_t i = pos; i + 1 < data.size(); i += 2) {
        if (data[i] == 0 && data[i + 1] == 0)
            return i;
    }
    return std::string_view::npos;
}

std::vector<std::string> Id3TextCodec::textValues(std::string_view contents) {
    if (contents.empty() || static_cast<unsigned char>(contents[0]) > kUtf8)
        return {};
    const int encoding = static_cast<unsigned char>(contents[0]);
    std::vector<std::string> values;
    for (size_t pos = 1; pos < contents.size();) {
        const size_t end = findTerminator(contents, pos, encoding);
        const size_t stop = end == std::string_view::npos ? contents.size() : end;
        values.push_back(decode(contents.substr(pos, stop - pos), encoding));
        pos = end == std::string_view::npos ? contents.size() : end + unitSize(encoding);
    }
    return values;
}
