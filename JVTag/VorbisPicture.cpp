#include "JVTag/VorbisPicture.h"

namespace {

const char kAlphabet[] = "ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz0123456789+/";

int sextet(char c) {
    if (c >= 'A' && c <= 'Z')
        return c - 'A';
    if (c >= 'a' && c <= 'z')
        return c - 'a' + 26;
    if (c >= '0' && c <= '9')
        return c - '0' + 52;
    return c == '+' ? 62 : c == '/' ? 63 : -1;
}

std::string base64(std::string_view bytes) {
    std::string out;
    out.reserve((bytes.size() + 2) / 3 * 4);
    for (size_t i = 0; i < bytes.size(); i += 3) {
        const size_t n = bytes.size() - i < 3 ? bytes.size() - i : 3;
        uint32_t group = 0;
        for (size_t j = 0; j < 3; ++j)
            group = group << 8 | (j < n ? static_cast<unsigned char>(bytes[i + j]) : 0u);
        for (size_t j = 0; j < 4; ++j)
            out += j <= n ? kAlphabet[(group >> (18 - 6 * j)) & 0x3F] : '=';
    }
    return out;
}

// false on a character outside the alphabet or a length that is no whole number of groups.
bool unbase64(std::string_view text, std::string& out) {
    out.clear();
    if (text.size() % 4 != 0)
        return false;
    for (size_t i = 0; i < text.size(); i += 4) {
        uint32_t group = 0;
        int padding = 0;
        for (size_t j = 0; j < 4; ++j) {
            const char c = text[i + j];
            const bool last = i + 4 == text.size();
            if (c == '=' && last && j >= 2 && (j == 3 || text[i + 3] == '=')) {
                ++padding;
                group <<= 6;
                continue;
            }
            const int value = sextet(c);
            if (value < 0 || padding > 0)
                return false;
            group = group << 6 | static_cast<uint32_t>(value);
        }
        for (int j = 0; j < 3 - padding; ++j)
            out += static_cast<char>((group >> (16 - 8 * j)) & 0xFF);
    }
    return true;
}

void put32(std::string& out, uint32_t value) {
    for (int shift = 24; shift >= 0; shift -= 8) out += static_cast<char>((value >> shift) & 0xFF);
}

void putText(std::string& out, const std::string& text) {
    put32(out, static_cast<uint32_t>(text.size()));
    out += text;
}

// Reads in order from a block; every read must lie wholly inside it.
class Reader {
public:
    explicit Reader(std::string_view bytes) : bytes_(bytes) {}
    bool number(uint32_t& value) {
        if (bytes_.size() - at_ < 4)
            return false;
        value = 0;
        for (int i = 0; i < 4; ++i) value = value << 8 | static_cast<unsigned char>(bytes_[at_++]);
        return true;
    }
    bool text(std::string& out) {
        uint32_t length = 0;
        if (!number(length) || length > bytes_.size() - at_)
            return false;
        out.assign(bytes_.substr(at_, length));
        at_ += length;
        return true;
    }
    bool atEnd() const { return at_ == bytes_.size(); }

private:
    std::string_view bytes_;
    size_t at_ = 0;
};

}  // namespace

std::string VorbisPicture::encode() const {
    std::string block;
    put32(block, type);
    putText(block, mime);
    putText(block, description);
    put32(block, width);
    put32(block, height);
    put32(block, depth);
    put32(block, colours);
    putText(block, data);
    return base64(block);
}

bool VorbisPicture::decode(std::string_view text) {
    std::string block;
    if (!unbase64(text, block))
        return false;
    Reader in(block);
    return in.number(type) && in.text(mime) && in.text(description) && in.number(width) &&
           in.number(height) && in.number(depth) && in.number(colours) && in.text(data) &&
           in.atEnd();
}
