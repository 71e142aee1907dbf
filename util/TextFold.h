// Text as a search compares it, so that a search finds a song however its words are written:
// every letter in Unicode's case-folded form ("É" and "é", "Σ" and "σ" and "ς", "ß" and "ss"),
// and the letters of the Latin and Greek scripts without their accents ("Électro" reads
// "electro", "Zoë" "zoe"), also when the accent follows its letter as a combining mark. Other
// scripts keep their marks, which make other letters there (Cyrillic "й", Japanese "が").
// Bytes that are no UTF-8 are kept as they are. The table is
// util/TextFoldTable.inc, written by scripts/make-text-fold.py. Any thread.
#pragma once

#include <string>
#include <string_view>

class TextFold {
public:
    // The folded text.
    static std::string fold(std::string_view text);
    // The same into out, whose room is kept from one call to the next.
    static void foldInto(std::string_view text, std::string& out);
    // Whether the text is plain ASCII, which folds to its ASCII lower case.
    static bool isAscii(std::string_view text);
};
