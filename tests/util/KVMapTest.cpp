#include "util/KVMap.h"

#include <gtest/gtest.h>

#include <string>

namespace {

std::string walk(KVMap& map) {
    std::string out;
    CString key, value;
    for (POSITION pos = map.first(); pos;) {
        map.next(pos, key, value);
        out += key.str() + "=" + value.str() + ";";
    }
    return out;
}

}  // namespace

TEST(KVMapTest, IteratesInUnsignedByteOrder) {
    KVMap map;
    for (const char* k : {"b", "B", "a", "_", "10", "9", "\xC3\xA9", "ab"}) map.set(k, "");
    EXPECT_EQ(walk(map), "10=;9=;B=;_=;a=;ab=;b=;\xC3\xA9=;");
    EXPECT_EQ(walk(map), walk(map));  // a second walk gives the same sequence
}

TEST(KVMapTest, EmptyKeysAndEmptyValues) {
    KVMap map;
    map.set("", "ignored");
    EXPECT_EQ(map.contains(""), 0);
    EXPECT_EQ(map.get(""), "");
    EXPECT_EQ(map.first(), nullptr);

    map.set("k", "");
    EXPECT_EQ(map.contains("k"), 1);
    EXPECT_EQ(map.get("k"), "");
    map.set("k", "v1");
    map.set("k", "v2");
    EXPECT_EQ(walk(map), "k=v2;");
    EXPECT_EQ(map.get("K"), "");  // exact keys
    EXPECT_EQ(map.get("missing"), "");
}

TEST(KVMapTest, NextReadsLiveValuesButNotNewKeys) {
    KVMap map;
    map.set("a", "1");
    map.set("b", "2");
    CString key, value;
    POSITION pos = map.first();
    map.next(pos, key, value);
    EXPECT_EQ(key, "a");
    map.set("b", "changed");
    map.set("c", "new");
    map.next(pos, key, value);
    EXPECT_EQ(value, "changed");
    EXPECT_EQ(pos, nullptr);  // "c" came after first()
    map.next(pos, key, value);
    EXPECT_EQ(key, "");
    EXPECT_EQ(value, "");
    EXPECT_EQ(pos, nullptr);
    EXPECT_EQ(walk(map), "a=1;b=changed;c=new;");
}

namespace {

// The tag record makes its keys case-blind by overriding both operations.
class UpperKeys : public KVMap {
public:
    void set(const CString& key, const CString& value) override {
        CString k = key;
        KVMap::set(k.MakeUpper(), value);
    }
    CString get(const CString& key) override {
        CString k = key;
        return KVMap::get(k.MakeUpper());
    }
};

}  // namespace

TEST(KVMapTest, OverridesAreReachedThroughTheBase) {
    UpperKeys tags;
    KVMap& base = tags;
    base.set("tit2", "Title");
    EXPECT_EQ(base.get("TIT2"), "Title");
    EXPECT_EQ(tags.contains("TIT2"), 1);
    std::vector<std::string> keys;
    CStringList list;
    tags.getKeys(list);
    EXPECT_EQ(list.GetCount(), 1);
    EXPECT_EQ(list.GetHead(), "TIT2");
}
