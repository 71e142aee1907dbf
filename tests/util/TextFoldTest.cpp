#include "util/TextFold.h"

#include <gtest/gtest.h>

#include <string>

namespace {

// Each text as the search reads it; folding what is folded already changes nothing.
TEST(TextFoldTest, FoldsCaseAndAccentsOfEveryLetterAndKeepsTheRest) {
    const std::pair<const char*, const char*> cases[] = {
        {"Électro", "electro"},
        {"ÉTÉ ÉTERNEL", "ete eternel"},
        {"Zoë", "zoe"},
        {"Zoe\xcc\x88", "zoe"},  // e and a combining diaeresis
        {"Straße", "strasse"},
        {"ΣΊΣΥΦΟΣ σίσυφος", "σισυφοσ σισυφοσ"},
        {"ДЖАЗ Ёж Й", "джаз ёж й"},  // Cyrillic: case only
        {"ŁÓDŹ Øresund", "lodz oresund"},
        {"Ǆungla", "ǆungla"},              // a letter without a canonical split keeps its form
        {"がガ日本한국", "がガ日本한국"},  // other scripts keep their marks
        {"ＡＢＣ", "ａｂｃ"},
        {"AbC 123 @[`{", "abc 123 @[`{"},
        {"", ""},
        {"\xff\xc3", "\xff\xc3"},                          // no UTF-8, and a sequence cut short
        {"\xc0\xa0\xed\xa0\x80", "\xc0\xa0\xed\xa0\x80"},  // overlong, a surrogate
        {"🎵 Tour", "🎵 tour"},
    };
    for (const auto& [text, folded] : cases) {
        SCOPED_TRACE(text);
        EXPECT_EQ(TextFold::fold(text), folded);
        EXPECT_EQ(TextFold::fold(folded), folded);
    }
    EXPECT_TRUE(TextFold::isAscii("Plain text 123"));
    EXPECT_FALSE(TextFold::isAscii("Zoë"));
}

}  // namespace
