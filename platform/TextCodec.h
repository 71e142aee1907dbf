// Conversions between the program's UTF-8 text and the encodings found in files.
// Malformed input never fails: each bad unit becomes U+FFFD.
#pragma once

#include <string>
#include <string_view>

namespace platform {

std::string utf16leToUtf8(std::string_view bytes);
std::string utf16beToUtf8(std::string_view bytes);
std::string latin1ToUtf8(std::string_view bytes);
// UTF-16LE bytes without byte order mark or terminator.
std::string utf8ToUtf16le(std::string_view text);
bool isValidUtf8(std::string_view text);

}  // namespace platform
