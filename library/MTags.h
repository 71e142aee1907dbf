// The tag line of one library file: genre, artist, album, title and length, each written as
// its length in bytes ("%04d") followed by its text, separated by ",", ended by "\r\n":
//     0006genre1,0007artist1,0006album1,0006title1,0005tlen1\r\n
// Since every field carries its length, a comma inside a field needs no escaping.
#pragma once

#include <string_view>

#include "platform/CString.h"
#include "util/AutoBuffer.h"

class MTags {
public:
    // The longest field the four-digit length can carry, in bytes.
    static constexpr int kMaxField = 9999;

    MTags() = default;
    MTags(const CString& genre, const CString& artist, const CString& album, const CString& title,
          const CString& length);
    // The fields read back from a tag line; all empty when the line is malformed.
    explicit MTags(std::string_view line);

    // Fills buffer (the five lengths + 29 bytes) with the tag line; a field longer than
    // kMaxField is cut (see fit).
    void format(AutoBuffer& buffer) const;
    CString format() const;

    // Reads a tag line; false (and fields left empty) when it is not one: a length that is
    // not four digits, a field running past the line, a missing "," or line end.
    static bool parse(std::string_view line, MTags& tags);
    // Whether parse would take the line, without making its fields.
    static bool isTagLine(std::string_view line);
    // text cut to at most kMaxField bytes, never inside a UTF-8 character. The library files
    // its labels through this too, so a tree label always equals its tag-line field.
    static CString fit(const CString& text);

    CString genre;
    CString artist;
    CString album;
    CString title;
    CString length;

private:
    // The five fields of a tag line as views into it; false when it is not one.
    static bool split(std::string_view line, std::string_view (&fields)[5]);
};
