// The %XX encoding of the keys and values of a query string. Every byte below 33 or above 122
// (all bytes from 0x80 up included) and every byte of the unsafe set "<>%\^[]`+$,@:;/!#?=&
// is written as '%' and two upper-case hexadecimal digits; letters, digits and ' ( ) * - . _
// stay as they are. '+' is never read as a blank.
#pragma once

#include "platform/CString.h"

class CURLEncode {
public:
    CURLEncode() = default;
    virtual ~CURLEncode() = default;

    CString Encode(const CString& text) const;
    // A '%' and the two characters after it become one byte: the value of the two hexadecimal
    // digits (either case), or a zero byte when they are not both hexadecimal digits (a '%'
    // near the end takes what is left). Every other character is copied.
    CString Decode(const CString& text) const;
    static bool isUnsafe(char c);
};
