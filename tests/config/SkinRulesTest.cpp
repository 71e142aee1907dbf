#include "config/SkinRules.h"

#include <gtest/gtest.h>

#include <set>

namespace {

constexpr const char* kFont =
    "FFFFFFF4 00000000 00000000 00000000 000002BC 00 00 00 00 00 00 00 00 Arial";

struct RuleCase {
    const char* key;
    const char* value;
    const char* line;  // "" when the pair passes
};

}  // namespace

TEST(SkinRulesTest, ValueRulesTable) {
    const RuleCase cases[] = {
        // Rule 1: an empty value, whatever the key.
        {"ClearX", "", "ClearX missing value\r\n"},
        {"Anything", "", "Anything missing value\r\n"},
        // Rule 2: sizes from 1 to 1600; BorderWidth ends with "Width".
        {"ClearWidth", "0", "ClearWidth bad value:0\r\n"},
        {"ClearWidth", "1", ""},
        {"ClearHeight", "1600", ""},
        {"ClearHeight", "1601", "ClearHeight bad value:1601\r\n"},
        {"BorderWidth", "0", "BorderWidth bad value:0\r\n"},
        {"ControlBoxWidth", "12px", ""},
        {"ControlBoxWidth", "99999999999", "ControlBoxWidth bad value:99999999999\r\n"},
        // Rule 3: places from 0 to 1600; no digits count as 0.
        {"ClearX", "-1", "ClearX bad value:-1\r\n"},
        {"ClearX", "abc", ""},
        {"PlayY", " 1600", ""},
        {"PlayY", "1601", "PlayY bad value:1601\r\n"},
        // Rule 4: three fields of 0 to 255.
        {"ColorBgSel", "255,255", "ColorBgSel bad value:255,255\r\n"},
        {"ColorBgSel", "255,,0", "ColorBgSel bad value:255,,0\r\n"},
        {"ColorBgSel", "0,0,256", "ColorBgSel bad value:0,0,256\r\n"},
        {"ColorBgSel", "10, 20, 30", ""},
        {"ColorBgSel", "1,2,3,4", "ColorBgSel bad value:1,2,3,4\r\n"},
        {"Color3dDataInUL", "0,0,-1", "Color3dDataInUL bad value:0,0,-1\r\n"},
        // "Color" anywhere in the key; a size rule comes first.
        {"OtherColorBg", "1,2,3", ""},
        {"ColorWidth", "1,2,3", ""},
        // Rule 5: "3d..." and the two background types take 0 to 3 exactly.
        {"3dStatus", "4", "3dStatus bad value:4\r\n"},
        {"3dStatus", "3", ""},
        {"3dStatus", "03", "3dStatus bad value:03\r\n"},
        {"BackgroundMainType", "2", ""},
        {"BackgroundPanelType", "-1", "BackgroundPanelType bad value:-1\r\n"},
        {"BackgroundType", "7", ""},
        // Rule 6.
        {"OtherBtn3d", "2", "OtherBtn3d bad value:2\r\n"},
        {"OtherBtnHover", "1", ""},
        // Rule 7: the other Border keys take 0 to 1000.
        {"BorderHorz", "0", ""},
        {"BorderVert", "1001", "BorderVert bad value:1001\r\n"},
        {"BorderPanel", "1000", ""},
        // Rule 8: fonts.
        {"FontTitles", kFont, ""},
        {"FontTitles", "Arial", "FontTitles bad font setting\r\n"},
        {"FontPanel", "FFFFFFF4 00000000 00000000 00000000 000002BC 00 00 00 00 00 00 00 00 A#",
         "FontPanel bad font setting\r\n"},
        // Rule 9: anything else; names are case-sensitive.
        {"Unknown", "whatever", ""},
        {"clearx", "-1", ""},
        {"3DStatus", "9", ""},
    };
    for (const RuleCase& c : cases) {
        EXPECT_EQ(SkinRules::checkValue(c.key, c.value), c.line) << c.key << " = " << c.value;
    }
}

TEST(SkinRulesTest, LeadingNumberReadsLikeAtoiWithoutOverflow) {
    EXPECT_EQ(SkinRules::leadingNumber("  42px"), 42);
    EXPECT_EQ(SkinRules::leadingNumber("-7"), -7);
    EXPECT_EQ(SkinRules::leadingNumber("+7"), 7);
    EXPECT_EQ(SkinRules::leadingNumber("x7"), 0);
    EXPECT_EQ(SkinRules::leadingNumber(""), 0);
    EXPECT_EQ(SkinRules::leadingNumber(nullptr), 0);
    EXPECT_EQ(SkinRules::leadingNumber("123456789012345678901234567890"), 2147483647);
    EXPECT_EQ(SkinRules::leadingNumber("-123456789012345678901234567890"), -2147483647 - 1);
}

TEST(SkinRulesTest, RequiredListsHaveTheirCountsOrderAndNoRepeats) {
    const auto& files = SkinRules::requiredFiles();
    ASSERT_EQ(files.size(), 64u);
    EXPECT_EQ(files.front(), "SkinDef.jvsd");
    EXPECT_EQ(files[9], "ButtonBackground.bmp");
    EXPECT_EQ(files[10], "ButtonClearHover.bmp");
    EXPECT_EQ(files[11], "ButtonClearIn.bmp");
    EXPECT_EQ(files[31], "ButtonPauseOut.bmp");
    EXPECT_EQ(files.back(), "ScrollUpArrow.bmp");
    EXPECT_EQ(std::set<CString>(files.begin(), files.end()).size(), files.size());

    const auto& keys = SkinRules::requiredKeys();
    ASSERT_EQ(keys.size(), 98u);
    const std::set<CString> unique(keys.begin(), keys.end());
    EXPECT_EQ(unique.size(), keys.size());
    for (const char* key : {"3dColHdrs", "Color3dStatusOutUL", "ClearHeight", "VolumeY",
                            "ControlBoxWidth", "OtherColorFg", "FontPanel", "BorderPanel"}) {
        EXPECT_TRUE(unique.count(key)) << key;
    }
}
