// Conversions between numbers, hexadecimal text and base-62 text (digits, then 'A'-'Z',
// then 'a'-'z'). Leading zeros of a text are kept one for one; only values from 0 to
// 2^63 - 1 convert. Bad digits and values that do not fit are reported in the log.
#pragma once

#include <cstdint>

#include "platform/CString.h"

extern const char tableDecToSixtyTwo[];

class BaseC {
public:
    // The digit for 0..61, else '*' and a log line.
    static char DecToSixtyTwoDigit(signed char value);
    // 0..61 for a base-62 digit, else -1 and a log line.
    static int SixtyTwoDigitToDec(signed char digit);
    // 0..15 for a hex digit of either case, else -1 and a log line.
    static int HexDigitToDec(signed char digit);
    // Digits of a value above 0, most significant first; "" for 0 and negative values.
    static CString DecToSixtyTwoString(int64_t value);
    static CString HexStringToSixtyTwoString(const CString& hex);
    static CString SixtyTwoStringToHexString(const CString& text);
};

// Seeds the program's random generator from the clock.
void RandomSeed();
// 0 to n - 1 for n from 1 to 2^30.
int RandomInt(int n);
