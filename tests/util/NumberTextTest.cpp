#include "util/NumberText.h"

#include <gtest/gtest.h>

#include <climits>

TEST(NumberTextTest, FormatsAndAppends) {
    EXPECT_EQ(IntToString(-42), "-42");
    EXPECT_EQ(IntToString(INT_MIN), "-2147483648");
    EXPECT_EQ(UIntToString(4294967295u), "4294967295");
    EXPECT_EQ(ULongToString(0), "0");
    EXPECT_EQ(LongToString(-7), "-7");
    EXPECT_EQ(DoubleToString(1.5), "1.500000");
    EXPECT_EQ(DoubleToString(1e20), "100000000000000000000.000000");  // the whole text

    CString s = "n=";
    AppendDWord(AppendText(AppendInt(s, 3), ","), 4294967295u);
    EXPECT_EQ(s, "n=3,4294967295");
    AppendCString(AppendUInt(s, 1), CString("x"));
    AppendLong(AppendULong(s, 2), -3);
    EXPECT_EQ(s, "n=3,42949672951x2-3");
}
