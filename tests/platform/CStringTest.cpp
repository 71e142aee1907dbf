#include "platform/CString.h"

#include <gtest/gtest.h>

#include <cstring>

TEST(CStringTest, SubstringsClampToTheText) {
    const CString s = "abcdef";
    EXPECT_EQ(s.Mid(2), "cdef");
    EXPECT_EQ(s.Mid(2, 2), "cd");
    EXPECT_EQ(s.Mid(4, 10), "ef");
    EXPECT_EQ(s.Mid(10), "");
    EXPECT_EQ(s.Mid(-3, 2), "ab");
    EXPECT_EQ(s.Left(3), "abc");
    EXPECT_EQ(s.Left(99), "abcdef");
    EXPECT_EQ(s.Right(2), "ef");
    EXPECT_EQ(s.Right(-1), "");
}

TEST(CStringTest, FindVariants) {
    const CString s = "a.b.c";
    EXPECT_EQ(s.Find('.'), 1);
    EXPECT_EQ(s.Find('.', 2), 3);
    EXPECT_EQ(s.Find('x'), -1);
    EXPECT_EQ(s.Find(".c"), 3);
    EXPECT_EQ(s.Find("", 5), 5);
    EXPECT_EQ(s.Find('.', 99), -1);
    EXPECT_EQ(s.ReverseFind('.'), 3);
    EXPECT_EQ(s.FindOneOf("cb"), 2);
    EXPECT_EQ(s.FindOneOf(""), -1);
}

TEST(CStringTest, CaseFoldsAsciiOnly) {
    CString s = "Abc\xC3\x89z";  // "AbcÉz" in UTF-8
    s.MakeUpper();
    EXPECT_EQ(s, "ABC\xC3\x89Z");
    s.MakeLower();
    EXPECT_EQ(s, "abc\xC3\x89z");
    EXPECT_EQ(CString("ABC").CompareNoCase("abc"), 0);
    EXPECT_LT(CString("a").CompareNoCase("B"), 0);
}

TEST(CStringTest, ComparisonIsUnsignedBytes) {
    EXPECT_LT(CString("B").Compare("a"), 0);
    EXPECT_LT(CString("z").Compare("\xC3\xA9"), 0);  // bytes >= 0x80 sort after ASCII
    EXPECT_TRUE(CString("z") < CString("\xC3\xA9"));
    EXPECT_LT(CString("ab").Compare("abc"), 0);
    // Folding goes to lower case, so '_' (0x5F) sorts before letters of either case.
    EXPECT_LT(jv_stricmp("_", "a"), 0);
    EXPECT_LT(jv_stricmp("_", "A"), 0);
    EXPECT_GT(CString("_").Compare("A"), 0);
}

TEST(CStringTest, EditingOperations) {
    CString s = "--123--";
    EXPECT_EQ(s.Replace("--", "__"), 2);
    EXPECT_EQ(s, "__123__");
    EXPECT_EQ(s.Replace("", "x"), 0);
    EXPECT_EQ(s.Remove('_'), 4);
    EXPECT_EQ(s, "123");
    EXPECT_EQ(s.Insert(1, "ab"), 5);
    EXPECT_EQ(s, "1ab23");
    EXPECT_EQ(s.Insert(99, 'z'), 6);
    EXPECT_EQ(s.Delete(1, 2), 4);
    EXPECT_EQ(s, "123z");
    EXPECT_EQ(s.Delete(10, 2), 4);

    CString t = " \t x y \r\n";
    t.Trim();
    EXPECT_EQ(t, "x y");
    CString u = "xxaxx";
    u.TrimLeft('x');
    EXPECT_EQ(u, "axx");
    u.TrimRight("x");
    EXPECT_EQ(u, "a");
}

TEST(CStringTest, FormatHandlesLongResults) {
    CString s;
    s.Format("%d-%s", 42, "x");
    EXPECT_EQ(s, "42-x");
    const std::string big(1000, 'q');
    s.Format("<%s>", big.c_str());
    EXPECT_EQ(s.GetLength(), 1002);
    s.AppendFormat("%03d", 7);
    EXPECT_EQ(s.Right(3), "007");
}

TEST(CStringTest, BufferAccess) {
    CString s = "abc";
    char* p = s.GetBuffer(10);
    std::strcpy(p, "hello");
    s.ReleaseBuffer();
    EXPECT_EQ(s, "hello");
    p = s.GetBufferSetLength(3);
    p[0] = 'j';
    s.ReleaseBuffer(3);
    EXPECT_EQ(s, "jel");
}

TEST(CStringTest, TokenizeSkipsEmptyTokens) {
    const CString s = ",a,,b,";
    int pos = 0;
    EXPECT_EQ(s.Tokenize(",", pos), "a");
    EXPECT_EQ(s.Tokenize(",", pos), "b");
    EXPECT_EQ(s.Tokenize(",", pos), "");
    EXPECT_EQ(pos, -1);
}

TEST(CStringTest, NullAndEmbeddedZero) {
    const char* none = nullptr;
    CString s = none;
    EXPECT_TRUE(s.IsEmpty());
    CString z("a\0b", 3);
    EXPECT_EQ(z.GetLength(), 3);
    s = s + "x" + 'y';
    EXPECT_EQ(s, "xy");
    s = s.c_str() + 1;  // assigning a part of itself
    EXPECT_EQ(s, "y");
}
