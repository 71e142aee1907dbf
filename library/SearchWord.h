// One word of a search, tested against title records where the store holds them: true when
// the song the record stands for holds the word, case and accents ignored (both folded by
// TextFold: "électro" finds "Électro", "zoe" "Zoë"), as a plain substring of its title,
// album, artist or genre ("TIT2", "TALB", "TPE1", "TCON"). That song is what
// MRecord::toSong makes of the record, so a key met twice counts with its last non-empty
// value, and an empty word is found in every song holding one of the four.
//
// Songs met one after another mostly share their album, artist and genre texts: the answer
// for the last text of each key is kept, so one object serves one store during one walk.
#pragma once

#include <string>
#include <string_view>

#include "library/MMemory.h"
#include "platform/CString.h"

class SearchWord {
public:
    // The word ends at its first zero byte, as CString::Find reads it.
    explicit SearchWord(const CString& word);

    // The four keys in the order values takes them.
    enum Key { kTitle, kAlbum, kArtist, kGenre };
    // values, when given, receives the song's four texts (an empty view for one it lacks).
    bool foundIn(const MMemory& store, int title, std::string_view* values = nullptr) const;
    // The same test on a song's four texts as foundIn gives them.
    bool foundInTexts(const std::string_view* texts) const;
    // The same test on one value.
    bool foundInValue(std::string_view value) const;

private:
    // The word folded.
    std::string lower;
    // Whether lower is plain ASCII: only then can an ASCII value (most of them) hold it, and
    // such a value is compared as it stands, without being folded first.
    bool asciiWord = true;
    // For each byte of lower, the bit that a byte of a value loses when compared with it:
    // 0x20 for a letter (so 'N' and 'n' both read 'n'), 0 for anything else.
    std::string caseBits;
    // A value that is not plain ASCII, folded; kept for its room.
    mutable std::string folded;
    struct Answer {
        std::string_view value;
        bool found = false;
    };
    mutable Answer last[4];
};
