#include <gtest/gtest.h>

#include "platform/CStringList.h"

namespace {

std::string joined(const CStringList& list) {
    std::string out;
    for (POSITION pos = list.GetHeadPosition(); pos;) {
        out += list.GetNext(pos).str();
        out += '|';
    }
    return out;
}

}  // namespace

TEST(CListTest, PositionsSurviveOtherInsertionsAndRemovals) {
    CStringList list;
    const POSITION b = list.AddTail("b");
    list.AddHead("a");
    const POSITION d = list.AddTail("d");
    list.InsertBefore(d, "c");
    list.InsertAfter(d, "e");
    EXPECT_EQ(joined(list), "a|b|c|d|e|");
    list.RemoveAt(b);
    EXPECT_EQ(list.GetAt(d), "d");
    EXPECT_EQ(joined(list), "a|c|d|e|");
    EXPECT_EQ(list.RemoveHead(), "a");
    EXPECT_EQ(list.RemoveTail(), "e");
    EXPECT_EQ(list.GetCount(), 2);
}

TEST(CListTest, WalksBothWaysAndFinds) {
    CStringList list;
    for (const char* s : {"x", "y", "x"}) list.AddTail(s);
    POSITION first = list.Find("x");
    ASSERT_NE(first, nullptr);
    POSITION second = list.Find("x", first);
    ASSERT_NE(second, nullptr);
    EXPECT_NE(first, second);
    EXPECT_EQ(list.Find("x", second), nullptr);
    EXPECT_EQ(list.FindIndex(1), list.Find("y"));
    EXPECT_EQ(list.FindIndex(3), nullptr);
    EXPECT_EQ(list.FindIndex(-1), nullptr);

    std::string back;
    for (POSITION pos = list.GetTailPosition(); pos;) back += list.GetPrev(pos).str();
    EXPECT_EQ(back, "xyx");
}

TEST(CListTest, CopiesAreIndependent) {
    CStringList a;
    a.AddTail("1");
    CStringList b = a;
    b.AddTail("2");
    a.SetAt(a.GetHeadPosition(), "one");
    EXPECT_EQ(joined(a), "one|");
    EXPECT_EQ(joined(b), "1|2|");
    a.AddTail(b);
    a.AddHead(b);
    EXPECT_EQ(joined(a), "1|2|one|1|2|");
    a.RemoveAll();
    EXPECT_TRUE(a.IsEmpty());
    EXPECT_EQ(a.GetHeadPosition(), nullptr);
}
