// Hexadecimal digits, both ways, for every encoder and parser of the program.
#pragma once

// The value of a hexadecimal digit in either case, -1 for any other character.
constexpr int hexDigitValue(char c) {
    if (c >= '0' && c <= '9')
        return c - '0';
    if (c >= 'a' && c <= 'f')
        return c - 'a' + 10;
    if (c >= 'A' && c <= 'F')
        return c - 'A' + 10;
    return -1;
}

// The digit of a value 0..15 (only its low four bits count), in lower or upper case.
constexpr char hexDigitChar(unsigned value, bool upperCase = false) {
    return (upperCase ? "0123456789ABCDEF" : "0123456789abcdef")[value & 0x0F];
}
