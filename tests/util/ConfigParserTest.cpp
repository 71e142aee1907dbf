#include <gtest/gtest.h>

#include <cctype>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <random>
#include <string>
#include <utility>
#include <vector>

#include "tests/support/TempDir.h"
#include "util/ConfigFileParser.h"
#include "util/ConfigFontParser.h"
#include "util/Misc.h"

namespace {

using Pairs = std::vector<std::pair<std::string, std::string>>;

// Drains the stack into file order.
Pairs drain(kvstack& stack) {
    Pairs pairs;
    while (!stack.empty()) {
        pairs.emplace_back(stack.top().key, stack.top().value);
        stack.pop();
    }
    return Pairs(pairs.rbegin(), pairs.rend());
}

Pairs parseText(const std::string& bytes) {
    TempDir dir;
    const CString file = dir.file("SkinDef.jvsd");
    TempDir::write(file, bytes);
    kvstack stack;
    ParseConfigFile(file, stack);
    return drain(stack);
}

std::string printable(const std::string& bytes) {
    std::string out;
    for (unsigned char c : bytes) {
        if (c >= 0x20 && c < 0x7F) {
            out += static_cast<char>(c);
        } else {
            char hex[8];
            std::snprintf(hex, sizeof hex, "\\x%02X", c);
            out += hex;
        }
    }
    return out;
}

// The fixture folder: $JV_TEST_DATA, else tests/data beside this source file.
CString testData(const char* name) {
    const char* data = std::getenv("JV_TEST_DATA");
    const std::string source = __FILE__;
    const std::string folder = data ? data : source.substr(0, source.rfind("/util/")) + "/data";
    return CString(folder + "/" + name);
}

const char* const kArial =
    "FFFFFFF4 00000000 00000000 00000000 00000190 00 00 00 00 00 00 00 01 Arial";

}  // namespace

TEST(ConfigFileParserTest, ScannerTable) {
    using namespace std::string_literals;
    struct Case {
        std::string input;
        Pairs expected;
    };
    const std::vector<Case> cases = {
        {"Name: Value\r\n", {{"Name", "Value"}}},
        {"key value\r\n", {}},
        {"name: two words  # note\r\n", {{"name", "two words"}}},
        {"  Color=10,20,30 \r\n", {{"Color", "10,20,30"}}},
        {"a: b c\t d\r\n", {{"a", "b c\t d"}}},
        {"a b: c\r\n", {}},
        {"a:\r\n", {}},
        {"a: #c\r\n", {{"a", "c"}}},
        {"a: b", {}},
        {"a: b ", {}},
        {"a: b\r\nc: d", {{"a", "b"}}},
        {"Key_Name: x\r\n", {{"KeyName", "x"}}},
        {"#Key: x\r\n", {}},
        {"a#b: c\r\n", {{"ab", "c"}}},
        {"a: b=c\r\n", {{"a", "b=c"}}},
        {"a:: b\r\n", {{"a", ": b"}}},
        {"a = b\n", {{"a", "b"}}},
        {"a \t: b\n", {{"a", "b"}}},
        {"a:b\n", {{"a", "b"}}},
        {"a:\tb\n", {{"a", "b"}}},
        {"a: b#c\n", {{"a", "b"}}},
        {"a\n: b\n", {}},
        {"a: 1\nb: 2\n", {{"a", "1"}, {"b", "2"}}},
        {"a: 1\rb: 2\r", {{"a", "1"}, {"b", "2"}}},
        {"# comment: x\r\n\r\n\r\nx=1\r\n", {{"x", "1"}}},
        {"a: 1\r\na: 2\r\n", {{"a", "1"}, {"a", "2"}}},
        {"a: b\x01"
         "c\n",
         {{"a", "bc"}}},
        {"a: b \x01 c\n", {{"a", "b"}}},
        {"a: b \x01 c: d\n", {{"a", "b"}, {"c", "d"}}},
        {"a: b\x01 c\n", {{"a", "bc"}}},
        {"a\0b: c\n"s, {{"ab", "c"}}},
        {"a: caf\xC3\xA9 ok\n", {{"a", "cafok"}}},
        {"\xEF\xBB\xBFkey: v\r\n", {{"key", "v"}}},
        {"k: v\r\n  # indented comment\r\n k2 : v2\r\n", {{"k", "v"}, {"k2", "v2"}}},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(parseText(c.input), c.expected) << "input: " << printable(c.input);
    }
}

TEST(ConfigFileParserTest, FixtureComesOffTheStackLastPairFirst) {
    kvstack stack;
    ParseConfigFile(testData("util/ConfigFileParser.testdat"), stack);
    ASSERT_EQ(stack.size(), 11u);
    EXPECT_STREQ(stack.top().key, "key11");
    EXPECT_STREQ(stack.top().value, "100 , 100 , 100");
    stack.pop();
    EXPECT_STREQ(stack.top().key, "key10");
    EXPECT_STREQ(stack.top().value, "a b\tc =: d");
    stack.pop();
    for (int k = 9; k >= 1; --k) {
        ASSERT_FALSE(stack.empty());
        EXPECT_EQ(std::string(stack.top().key), "key" + std::to_string(k));
        EXPECT_EQ(std::string(stack.top().value), "val" + std::to_string(k));
        stack.pop();
    }
}

TEST(ConfigFileParserTest, UnreadableInputAddsNothing) {
    TempDir dir;
    kvstack stack;
    ParseConfigFile(dir.file("missing.jvsd"), stack);
    ParseConfigFile(dir.path(), stack);  // a folder
    ParseConfigFile(nullptr, stack);
    EXPECT_TRUE(stack.empty());
    pushKeyValue("outside", "a scan");  // no stack is current: nothing happens
    EXPECT_TRUE(stack.empty());
}

TEST(ConfigFileParserTest, PairLengthLimitDropsLongPairsAndGoesOn) {
    const std::string fits(ConfigFileParser::kMaxPairLength - 1, 'v');
    EXPECT_EQ(parseText("k: " + fits + "\n"), (Pairs{{"k", fits}}));
    EXPECT_EQ(parseText("k: " + fits + "v\nnext: 1\n"), (Pairs{{"next", "1"}}));
    const std::string longKey(5000, 'K');
    EXPECT_EQ(parseText(longKey + ": v\nnext: 1\n"), (Pairs{{"next", "1"}}));
    // Trailing blanks never count against the limit; inner ones do.
    const std::string blanks(100000, ' ');
    EXPECT_EQ(parseText("k: v" + blanks + "\r\n"), (Pairs{{"k", "v"}}));
    EXPECT_EQ(parseText("k: v" + blanks + "w\r\nnext: 1\r\n"), (Pairs{{"next", "1"}}));
}

TEST(ConfigFileParserTest, InputLongerThanTheWindow) {
    // A comment line far longer than the read window, then a pair across a window boundary.
    std::string text = "#" + std::string(3 * ConfigFileParser::kWindowSize, 'x') + "\n";
    text += std::string(
        ConfigFileParser::kWindowSize - text.size() % ConfigFileParser::kWindowSize - 3, '\n');
    text += "key: value with blanks\r\n";
    for (int i = 0; i < 5000; ++i)
        text += "k" + std::to_string(i) + ": " + std::to_string(i) + "\r\n";
    const Pairs pairs = parseText(text);
    ASSERT_EQ(pairs.size(), 5001u);
    EXPECT_EQ(pairs.front(), (std::pair<std::string, std::string>{"key", "value with blanks"}));
    EXPECT_EQ(pairs.back(), (std::pair<std::string, std::string>{"k4999", "4999"}));
}

TEST(ConfigFileParserTest, GarbledInputGivesOnlyWellFormedPairs) {
    std::mt19937 random(20070116);
    // Random bytes, and random text from the characters that matter to the scanner.
    using namespace std::string_literals;
    const std::string alphabet = "ab9Z:= \t#\r\n\x01\x00\xff_-.,"s;
    for (int round = 0; round < 200; ++round) {
        std::string bytes(static_cast<size_t>(random() % 4000), '\0');
        for (char& c : bytes) {
            c = round % 2 ? static_cast<char>(random() & 0xFF)
                          : alphabet[random() % alphabet.size()];
        }
        for (const auto& [key, value] : parseText(bytes)) {
            ASSERT_FALSE(key.empty());
            ASSERT_FALSE(value.empty());
            ASSERT_LE(key.size() + value.size(), size_t{ConfigFileParser::kMaxPairLength});
            for (char c : key) ASSERT_TRUE(std::isalnum(static_cast<unsigned char>(c))) << key;
            for (char c : value) {
                ASSERT_TRUE(c == ' ' || c == '\t' || (c >= 0x21 && c <= 0x7E && c != '#'))
                    << printable(value);
            }
            ASSERT_NE(value.front(), ' ');
            ASSERT_NE(value.back(), ' ');
            ASSERT_NE(value.back(), '\t');
        }
    }
}

TEST(ConfigFontParserTest, ValidityTable) {
    const std::string arial = kArial;
    struct Case {
        std::string text;
        int valid;
    };
    const std::vector<Case> cases = {
        {"", 1},
        {arial, 1},
        {"FFFFFEC0 00000000 00000000 00000000 000002BC 00 00 00 00 00 00 00 00 Arial", 1},
        {"fffffff4 00000000 00000000 00000000 00000190 0a 00 00 00 00 00 00 01 Arial", 1},
        {"FFFFFFF4 00000000 00000000 00000000 00000190 00 00 00 00 00 00 00 01 Times New Roman\t",
         1},
        {arial + "\n" + arial, 1},
        {arial + "\n", 1},
        {"\n\n", 1},
        {"0", 0},
        {"FFFFFF4 00000000 00000000 00000000 00000190 00 00 00 00 00 00 00 01 Arial", 0},
        {"FFFFFFF4 00000000 00000000 00000000 00000190 00 00 00 00 00 00 00 01 ", 0},
        {"FFFFFFF4 00000000 00000000 00000000 00000190 00 00 00 00 00 00 00 01", 0},
        {arial + "\r", 0},
        {arial + "\r\n", 0},
        {"FFFFFFF4 00000000 00000000 00000000 00000190 00 00 00 00 00 00 00 01 Ari#l", 0},
        {"FFFFFFF4 00000000 00000000 00000000 00000190 00 00 00 00 00 00 00 01 Caf\xC3\xA9", 0},
        {"FFFFFFF4  00000000 00000000 00000000 00000190 00 00 00 00 00 00 00 01 Arial", 0},
        {"GFFFFFF4 00000000 00000000 00000000 00000190 00 00 00 00 00 00 00 01 Arial", 0},
        {" " + arial, 0},
        {"x\n" + arial, 0},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(ScanFontString(c.text.c_str()), c.valid) << printable(c.text);
        EXPECT_EQ(IsValidFontString(c.text.c_str()), c.valid) << printable(c.text);
    }
    EXPECT_EQ(ScanFontString(nullptr), 1);
}

TEST(ConfigFontParserTest, GarbledTextsAnswerWithoutFault) {
    std::mt19937 random(7);
    for (int round = 0; round < 500; ++round) {
        std::string text = round % 3 ? std::string(kArial) : std::string();
        text.resize(static_cast<size_t>(random() % 120));
        for (size_t i = 0; i < text.size(); ++i) {
            if (text[i] == '\0' || random() % 8 == 0)
                text[i] = static_cast<char>(random() % 255 + 1);
        }
        const int valid = ScanFontString(text.c_str());
        ASSERT_TRUE(valid == 0 || valid == 1);
        LOGFONT font;
        FontStringToLogFont(text.c_str(), font);
        ASSERT_LT(strnlen(font.lfFaceName, sizeof font.lfFaceName), sizeof font.lfFaceName);
    }
    const std::string huge(1 << 20, 'A');
    EXPECT_EQ(ScanFontString(huge.c_str()), 0);
}
