#include "util/CURLEncode.h"
#include "platform/HexDigit.h"

#include <cstring>

namespace {

// The order is the one the encoder has always listed them in.
constexpr char kUnsafe[] = "\"<>%\\^[]`+$,@:;/!#?=&";
static_assert(sizeof kUnsafe - 1 == 21);

}  // namespace

bool CURLEncode::isUnsafe(char c) {
    const signed char value = static_cast<signed char>(c);
    return value < 33 || value > 122 || std::memchr(kUnsafe, c, sizeof kUnsafe - 1) != nullptr;
}

CString CURLEncode::Encode(const CString& text) const {
    std::string out;
    out.reserve(static_cast<size_t>(text.GetLength()));
    for (const char c : text.str()) {
        if (isUnsafe(c)) {
            const auto byte = static_cast<unsigned char>(c);
            out += '%';
            out += hexDigitChar(byte >> 4, true);
            out += hexDigitChar(byte, true);
        } else {
            out += c;
        }
    }
    return CString(std::move(out));
}

CString CURLEncode::Decode(const CString& text) const {
    const std::string& in = text.str();
    std::string out;
    out.reserve(in.size());
    for (size_t at = 0; at < in.size();) {
        if (in[at] != '%') {
            out += in[at++];
            continue;
        }
        const int high = at + 1 < in.size() ? hexDigitValue(in[at + 1]) : -1;
        const int low = at + 2 < in.size() ? hexDigitValue(in[at + 2]) : -1;
        out += high >= 0 && low >= 0 ? static_cast<char>(high * 16 + low) : '\0';
        at = at + 3 < in.size() ? at + 3 : in.size();
    }
    return CString(std::move(out));
}

// Self-check of the %XX encoding: every unsafe byte, '%' and '+' among them, survives a
// round trip.

#include "selfcheck/SelfCheck.h"

namespace {

class URLEncodeCheck : public SelfCheck {
public:
    using SelfCheck::SelfCheck;
    void body(SelfCheckResult& result) override {
        const CURLEncode encoder;
        const CString string = "abc 123 @!\"#$%&'()*+,./:;<=>?[\\]^_`{|}~@%+&=#\\\"!$*,\r\n\t";
        const CString decoded = encoder.Decode(encoder.Encode(string));
        SELF_CHECK(result, string == decoded, "string == decoded");
    }
};

URLEncodeCheck urlEncodeCheck("CURLEncode");

}  // namespace
