#include "platform/CMapString.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace {

std::vector<std::string> walk(const CMapStringToString& map) {
    std::vector<std::string> keys;
    CString key, value;
    for (POSITION pos = map.GetStartPosition(); pos;) {
        map.GetNextAssoc(pos, key, value);
        keys.push_back(key.str());
    }
    return keys;
}

}  // namespace

TEST(CMapStringTest, WalksBucketByBucketNewestFirst) {
    // The tag library's extension list relies on this order.
    CMapStringToString map;
    for (const char* ext : {"mp3", "ogg", "flac", "wma"}) map[ext] = "x";
    EXPECT_EQ(walk(map), (std::vector<std::string>{"wma", "flac", "ogg", "mp3"}));
}

TEST(CMapStringTest, HashTakesBytesAsSignedChars) {
    EXPECT_EQ(CMapStringToString::HashKey("a"), 97u);
    EXPECT_EQ(CMapStringToString::HashKey("ab"), 97u * 33 + 98);
    // 0xE9 counts as -23.
    EXPECT_EQ(CMapStringToString::HashKey("\xE9"), static_cast<uint32_t>(-23));
    // Keys in one bucket come newest first: "a" and "r" (97 and 114) share bucket 12 of 17.
    CMapStringToString map;
    map["a"] = "1";
    map["r"] = "2";
    EXPECT_EQ(walk(map), (std::vector<std::string>{"r", "a"}));
}

TEST(CMapStringTest, LookupReplaceRemove) {
    CMapStringToString map;
    CString value;
    EXPECT_FALSE(map.Lookup("k", value));
    map.SetAt("k", "1");
    map["k"] = "2";
    EXPECT_EQ(map.GetCount(), 1);
    EXPECT_TRUE(map.Lookup("k", value));
    EXPECT_EQ(value, "2");
    EXPECT_FALSE(map.Lookup("K", value));  // exact keys
    EXPECT_TRUE(map.RemoveKey("k"));
    EXPECT_FALSE(map.RemoveKey("k"));
    EXPECT_TRUE(map.IsEmpty());
    EXPECT_EQ(map.GetStartPosition(), nullptr);
}

TEST(CMapStringTest, RemovingTheEntryJustVisitedKeepsTheWalkGoing) {
    CMapStringToString map;
    for (int i = 0; i < 50; ++i) map[std::to_string(i).c_str()] = "v";
    int visited = 0;
    CString key, value;
    for (POSITION pos = map.GetStartPosition(); pos;) {
        map.GetNextAssoc(pos, key, value);
        map.RemoveKey(key);
        ++visited;
    }
    EXPECT_EQ(visited, 50);
    EXPECT_TRUE(map.IsEmpty());
}

TEST(CMapStringTest, HashTableSizeOnlyChangesWhileEmpty) {
    CMapStringToString map;
    map.InitHashTable(101);
    EXPECT_EQ(map.GetHashTableSize(), 101u);
    map["x"] = "1";
    map.InitHashTable(7);
    EXPECT_EQ(map.GetHashTableSize(), 101u);
}

// Entries come in blocks and a removed one serves the next key entered: it must come back
// empty, and the map must walk as one that never held the removed keys.
TEST(CMapStringTest, RemovedEntriesServeNewKeysAfresh) {
    CMapStringToString map(4);
    CMapStringToString fresh(4);
    for (int i = 0; i < 30; ++i) map[std::to_string(i).c_str()] = "old";
    for (int i = 0; i < 30; i += 2) map.RemoveKey(std::to_string(i).c_str());
    for (int i = 1; i < 30; i += 2) fresh[std::to_string(i).c_str()] = "old";
    for (int i = 0; i < 20; ++i) {
        const std::string key = "new" + std::to_string(i);
        EXPECT_TRUE(map[key.c_str()].IsEmpty()) << key;
        map[key.c_str()] = "new";
        fresh[key.c_str()] = "new";
    }
    EXPECT_EQ(map.GetCount(), 35);
    EXPECT_EQ(walk(map), walk(fresh));
    std::vector<std::string> visited;
    map.ForEach([&](const CString& key, const CString&) { visited.push_back(key.str()); });
    EXPECT_EQ(visited, walk(map));

    CMapStringToPtr pointers(2);
    int target = 0;
    pointers["a"] = &target;
    pointers.RemoveKey("a");
    EXPECT_EQ(pointers["b"], nullptr);
}
