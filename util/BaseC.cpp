#include "util/BaseC.h"

#include <cinttypes>
#include <ctime>

#include "platform/Random.h"
#include "util/Logger.h"
#include "util/NumberText.h"

const char tableDecToSixtyTwo[] = "0123456789ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz";

namespace {

constexpr uint64_t kLimit = uint64_t{1} << 63;

int leadingZeros(const CString& text) {
    int n = 0;
    while (n < text.GetLength() && text[n] == '0') ++n;
    return n;
}

// Reads text from its last digit to its first with the given base; false on a bad digit
// (badDigit set) or when the value reaches 2^63 (overflow set).
template <typename DigitFn>
bool accumulate(const CString& text, uint64_t base, DigitFn digitValue, uint64_t& value,
                bool& overflow, signed char& badDigit) {
    value = 0;
    overflow = false;
    uint64_t weight = 1;
    bool weightTooBig = false;  // weight has passed 2^63: only zeros may follow
    for (int i = text.GetLength() - 1; i >= 0; --i) {
        const auto c = static_cast<signed char>(text[i]);
        const int digit = digitValue(c);
        if (digit < 0) {
            badDigit = c;
            overflow = false;  // a bad digit is reported as such, wherever it stands
            return false;
        }
        if (digit != 0) {
            if (weightTooBig || static_cast<uint64_t>(digit) > (kLimit - 1 - value) / weight) {
                overflow = true;
            } else {
                value += static_cast<uint64_t>(digit) * weight;
            }
        }
        if (i > 0 && !weightTooBig) {
            if (weight > (kLimit - 1) / base) {
                weightTooBig = true;
            } else {
                weight *= base;
            }
        }
    }
    return !overflow;
}

}  // namespace

char BaseC::DecToSixtyTwoDigit(signed char value) {
    if (value >= 0 && value < 62)
        return tableDecToSixtyTwo[static_cast<int>(value)];
    logger.log("DecDigitToSixtyTwo error:" + IntToString(value));
    return '*';
}

int BaseC::SixtyTwoDigitToDec(signed char digit) {
    if (digit >= '0' && digit <= '9')
        return digit - '0';
    if (digit >= 'A' && digit <= 'Z')
        return digit - 'A' + 10;
    if (digit >= 'a' && digit <= 'z')
        return digit - 'a' + 36;
    logger.log("Unexpected digit in SixtyTwoDigitToDec:" + IntToString(digit));
    return -1;
}

int BaseC::HexDigitToDec(signed char digit) {
    if (digit >= '0' && digit <= '9')
        return digit - '0';
    if (digit >= 'A' && digit <= 'F')
        return digit - 'A' + 10;
    if (digit >= 'a' && digit <= 'f')
        return digit - 'a' + 10;
    logger.log("Unexpected digit in HexDigitToDec:" + IntToString(digit));
    return -1;
}

CString BaseC::DecToSixtyTwoString(int64_t value) {
    CString digits;
    while (value > 0) {
        digits.Insert(0, tableDecToSixtyTwo[value % 62]);
        value /= 62;
    }
    return digits;
}

CString BaseC::HexStringToSixtyTwoString(const CString& hex) {
    uint64_t value = 0;
    bool overflow = false;
    signed char bad = 0;
    if (!accumulate(hex, 16, HexDigitToDec, value, overflow, bad)) {
        if (overflow) {
            logger.write("overflow HexStringToSixtyTwoString " + hex);
        } else {
            logger.write("unexpected h in hTo62:" + hex);
        }
        return CString();
    }
    return CString('0', leadingZeros(hex)) + DecToSixtyTwoString(static_cast<int64_t>(value));
}

CString BaseC::SixtyTwoStringToHexString(const CString& text) {
    uint64_t value = 0;
    bool overflow = false;
    signed char bad = 0;
    if (!accumulate(text, 62, SixtyTwoDigitToDec, value, overflow, bad)) {
        if (overflow) {
            logger.write("overflow SixtyTwoStringToHexString " + text);
        } else {
            logger.write("unexpected digit in SixtyTwoStringToHexString: " + IntToString(bad));
        }
        return CString();
    }
    CString hex;
    hex.Format("%" PRIx64, value);
    return CString('0', leadingZeros(text)) + hex;
}

void RandomSeed() {
    platform::jv_srand(static_cast<unsigned int>(time(nullptr)));
}

int RandomInt(int n) {
    // The single-precision constant nearest to 1/32767 is just below it, so r * c < 1 even
    // for r = 32767 and the result stays below n.
    const float c = 1.0f / 32767.0f;
    const int r = platform::jv_rand();
    return static_cast<int>(static_cast<double>(r) * static_cast<double>(c) * n);
}
