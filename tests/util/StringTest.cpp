#include "util/String.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "util/KVMap.h"

namespace {

std::string joined(const CStringArray& a) {
    std::string out;
    for (int i = 0; i < a.GetSize(); ++i) out += (i ? "|" : "") + a[i].str();
    return out;
}

std::string joined(const CStringList& l) {
    std::string out;
    for (POSITION pos = l.GetHeadPosition(); pos;) {
        out += l.GetNext(pos).str();
        if (pos)
            out += "|";
    }
    return out;
}

}  // namespace

TEST(StringTest, Field) {
    struct Case {
        const char* source;
        const char* delimiter;
        int n;
        const char* expected;
    } cases[] = {
        {"a,b,c", ",", 1, "a"}, {"a,b,c", ",", 3, "c"},    {"a,b,c", ",", 4, ""},
        {"abc", ",", 1, "abc"}, {"", ",", 1, ""},          {"a,,b", ",", 2, ""},
        {"a,,b", ",", 3, "b"},  {",a", ",", 1, ""},        {"a,b", ",", 0, ""},
        {"a,b", "", 1, ""},     {"a--b--c", "--", 2, "b"}, {"a---b", "--", 2, "-b"},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(String::field(c.source, c.delimiter, c.n), c.expected)
            << c.source << " " << c.delimiter << " " << c.n;
    }
    EXPECT_EQ(String::fieldCount("a,b,c", ","), 3);
    EXPECT_EQ(String::fieldCount("a,", ","), 2);
    EXPECT_EQ(String::fieldCount("abc", ","), 1);
    EXPECT_EQ(String::fieldCount("", ","), 0);
    EXPECT_EQ(String::fieldCount("abc", ""), 0);
    EXPECT_EQ(String::fieldCount("aaa", "aa"), 2);  // non-overlapping
}

TEST(StringTest, Extract) {
    struct Case {
        const char* source;
        const char* start;
        const char* end;
        const char* expected;
    } cases[] = {
        {"a,b,c", ",", ",", "b"},
        {"a,b,c", "", ",", "a"},
        {"a,b,c", ",", "", "b,c"},
        {"abc", "x", "c", "ab"},
        {"abc", "", "x", ""},
        {"ab", "", "abc", ""},
        {"", "", "", ""},
        {"abc", "", "", "abc"},
        {"a<b>", "<", ">", "b"},
        {"<>", "<", ">", ""},
        {"x@y", "@", "", "y"},
        {"x@y", "", "@", "x"},
        // The start marker is only looked for where the end marker still fits after it.
        {"a-b", "b", "-", "a"},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(String::Extract(c.source, c.start, c.end), c.expected)
            << c.source << " [" << c.start << "] [" << c.end << "]";
    }
}

TEST(StringTest, SubStringAndReplace) {
    EXPECT_EQ(String::SubString("123", 1, 2), "23");
    EXPECT_EQ(String::SubString("123", 3, 1), "");
    EXPECT_EQ(String::SubString("123", 0, 0), "123");
    EXPECT_EQ(String::SubString("123", 2, 5), "3");
    EXPECT_EQ(String::SubString("", 0, 1), "");
    EXPECT_EQ(String::SubString("123", -1, 1), "1");

    const int all = 0, two = 2;
    EXPECT_EQ(String::Replace("aaa", "b", "a", two), "bba");
    EXPECT_EQ(String::Replace("aaa", "b", "", all), "aaa");
    EXPECT_EQ(String::Replace("--123--", "__", "--", all), "__123__");
    EXPECT_EQ(String::Replace("abab", "ab", "a", all), "abbabb");  // replaced text not rescanned
    EXPECT_EQ(two, 2);
    EXPECT_EQ(String::removeBlanks(" a \tb\t "), "ab");
    EXPECT_EQ(String::lastIndexOf("a/b/c", '/'), 3);
    EXPECT_EQ(String::lastIndexOf("abc", '/'), -1);
}

TEST(StringTest, TrimCaseAndComparisons) {
    CString s = " x x ";
    String::TrimLR(s, "");
    EXPECT_EQ(s, "x x");
    s = "--x-+";
    String::TrimLR(s, "-+");
    EXPECT_EQ(s, "x");
    EXPECT_EQ(String::toUpper("tit2"), "TIT2");
    EXPECT_EQ(String::toLower("MP3"), "mp3");

    EXPECT_TRUE(String::equalUpToMin("abc", "ab", FALSE));
    EXPECT_FALSE(String::equalUpToMin("abc", "aB", FALSE));
    EXPECT_TRUE(String::equalUpToMin("abc", "aB", TRUE));
    EXPECT_TRUE(String::equalUpToMin("", "anything", FALSE));

    EXPECT_TRUE(String::endsWith("song.mp3", ".mp3"));
    EXPECT_FALSE(String::endsWith("song.MP3", ".mp3"));
    EXPECT_TRUE(String::endsWith("x", ""));
    EXPECT_FALSE(String::endsWith("mp3", ".mp3"));
    EXPECT_TRUE(String::contains("abc", "bc"));
    EXPECT_TRUE(String::contains("abc", ""));
    EXPECT_FALSE(String::contains("abc", "C"));
}

TEST(StringTest, HexEncodeDecode) {
    EXPECT_EQ(String::hexEncode("\xE9"), "e9");
    const CString bytes("\x00\x01\x7F\x80\xFF", 5);
    EXPECT_EQ(String::hexEncode(bytes), "00017f80ff");
    EXPECT_EQ(String::hexDecode(String::hexEncode(bytes)), bytes);
    EXPECT_EQ(String::hexDecode("4A4b"), "JK");
    EXPECT_EQ(String::hexDecode("414"), "A\x04");  // an odd last digit stands alone
}

TEST(StringTest, EmailChecks) {
    struct Case {
        const char* address;
        BOOL valid;
    } cases[] = {
        {"john.doe_1%x-y@mail.example.com", TRUE},
        {"a@b", TRUE},
        {"a+b@example.com", FALSE},
        {"a@ex_ample.com", FALSE},
        {"@example.com", FALSE},
        {"a@", FALSE},
        {"a@b@c", FALSE},
        {"nobody", FALSE},
        {"", FALSE},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(String::IsRoughlyValidEmailAddr(c.address), c.valid) << c.address;
    }
    EXPECT_TRUE(String::ContainsValidDomainNameChars(""));
    EXPECT_FALSE(String::ContainsValidDomainNameChars("a b"));
    EXPECT_TRUE(String::ContainsValidEmailAddrChars(""));
    EXPECT_FALSE(String::ContainsValidEmailAddrChars("\xC3\xA9"));
}

TEST(StringTest, UpDirKeepsAbsolutePathsAbsolute) {
    struct Case {
        const char* path;
        const char* parent;
    } cases[] = {
        {"/one/two", "/one"},
        {"/one/two/", "/one/two"},
        {"/one", "/"},
        {"/", "/"},
        {"one/two", "one"},
        {"name", ""},
        {"", ""},
    };
    for (const Case& c : cases) EXPECT_EQ(String::UpDir(c.path), c.parent) << c.path;
}

TEST(StringTest, SecondsAsHoursMinutesSeconds) {
    struct Case {
        int secs;
        const char* text;
    } cases[] = {{3600, "01:00:00"},    {60, "00:01:00"}, {1, "00:00:01"},   {0, "00:00:00"},
                 {360000, "100:00:00"}, {-1, "00:00:-1"}, {3661, "01:01:01"}};
    for (const Case& c : cases) EXPECT_EQ(String::Secs2HMS(c.secs), c.text) << c.secs;
    int h, m, s;
    String::splitSeconds(-3661, h, m, s);
    EXPECT_EQ(h, -1);
    EXPECT_EQ(m, -1);
    EXPECT_EQ(s, -1);
}

TEST(StringTest, InsertSortKeepsCaseInsensitiveOrderAfterEquals) {
    const std::vector<std::vector<const char*>> orders = {
        {"1bc", "abc", "dbc", "rbc", "xbc", "zbc"},
        {"zbc", "xbc", "rbc", "dbc", "abc", "1bc"},
        {"rbc", "1bc", "zbc", "abc", "xbc", "dbc"},
    };
    for (const auto& order : orders) {
        CStringList list;
        for (const char* s : order) String::insertSort(list, s);
        EXPECT_EQ(joined(list), "1bc|abc|dbc|rbc|xbc|zbc");
    }
    CStringList list;
    for (const char* s : {"b", "A", "a", "B"}) String::insertSort(list, s);
    EXPECT_EQ(joined(list), "A|a|b|B");
}

TEST(StringTest, InsertSortArrayFindsEveryPosition) {
    CStringArray array;
    for (const char* s : {"m", "c", "x", "a", "e", "z", "b", "y", "m", "\xC3\xA9", "B"}) {
        String::insertSortArray(array, s);
    }
    EXPECT_EQ(joined(array), "B|a|b|c|e|m|m|x|y|z|\xC3\xA9");
    for (const char* s : {"a", "m", "\xC3\xA9", "B"}) {
        EXPECT_TRUE(String::CStringArrayContains(array, s)) << s;
    }
    for (const char* s : {"", "A", "n", "zz"}) {
        EXPECT_FALSE(String::CStringArrayContains(array, s)) << s;
    }
    EXPECT_FALSE(String::CStringArrayContains(CStringArray(), "a"));
}

TEST(StringTest, SortsAndUniques) {
    CStringArray array;
    for (const char* s : {"b", "B", "a", "_", "10", "9", "", "a"}) array.Add(s);
    String::sortArray(array);
    EXPECT_EQ(joined(array), "|10|9|B|_|a|a|b");
    String::uniqueArray(array);
    EXPECT_EQ(joined(array), "10|9|B|_|a|b");

    CStringArray mixed;
    for (const char* s : {"b", "B", "a", "A"}) mixed.Add(s);
    String::sortArrayNoCase(mixed);
    EXPECT_EQ(joined(mixed), "a|A|b|B");  // the order of equals follows the quick sort's steps

    CStringList list;
    for (const char* s : {"b", "a", "c"}) list.AddTail(s);
    String::sortList(list);
    EXPECT_EQ(joined(list), "a|b|c");

    CStringArray withEmpties;
    for (const char* s : {"", "", "a", "a", "b"}) withEmpties.Add(s);
    String::uniqueArray(withEmpties);
    EXPECT_EQ(joined(withEmpties), "a|b");
}

TEST(StringTest, ListAndArrayCopies) {
    CStringList a, b;
    a.AddTail("1");
    b.AddTail("2");
    b.AddTail("3");
    String::appendList(a, b);
    EXPECT_EQ(joined(a), "1|2|3");
    EXPECT_TRUE(String::CStringListContains(a, "2"));
    EXPECT_FALSE(String::CStringListContains(a, "4"));

    CStringArray array;
    array.Add("old");
    String::list2Array(array, a);
    EXPECT_EQ(joined(array), "1|2|3");
    CStringArray copy;
    copy.Add("gone");
    String::copyArray(copy, array);
    EXPECT_EQ(joined(copy), "1|2|3");

    KVMap map;
    String::array2Map(map, array);
    EXPECT_EQ(map.get("2"), "1");
    EXPECT_EQ(map.count(), 3);
}

TEST(StringTest, IndentIsOneBlankPerLevel) {
    EXPECT_EQ(String::indent(0), "");
    EXPECT_EQ(String::indent(-2), "");
    EXPECT_EQ(String::indent(3), "   ");
    EXPECT_EQ(String::indent(3), "   ");
    EXPECT_EQ(String::indent(20).GetLength(), 20);
}
