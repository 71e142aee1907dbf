#include <gtest/gtest.h>

#include <vector>

#include "library/CSong.h"
#include "library/SongList.h"

TEST(CSongTest, SetStoresOnlyNonEmptyPairsAndReplaces) {
    SongPtr song(new CSong);
    song->set("TIT2", "First");
    song->set("TIT2", "");
    EXPECT_EQ(song->get("TIT2", FALSE), "First");
    song->set("TIT2", "Second");
    EXPECT_EQ(song->get("TIT2", FALSE), "Second");
    song->set("", "value");
    EXPECT_EQ(song->pairs().GetCount(), 1);
    // Texts end at their first zero byte, as record texts do.
    song->set("TALB", CString(std::string("Al\0bum", 6)));
    EXPECT_EQ(song->get("TALB", FALSE).GetLength(), 2);
    song->set(CString(std::string("TPE1\0x", 6)), "Artist");
    EXPECT_EQ(song->get("TPE1", FALSE), "Artist");
    EXPECT_EQ(song->pairs().GetCount(), 3);
}

TEST(CSongTest, UnknownFlagAppliesToTheFourBrowseFieldsOnly) {
    SongPtr song(new CSong);
    for (const char* key : {"TCON", "TPE1", "TALB", "TIT2"}) {
        EXPECT_EQ(song->get(key, TRUE), " unknown") << key;
        EXPECT_EQ(song->get(key, FALSE), "") << key;
    }
    for (const char* key : {"TRCK", "FILE", "TLEN", "tcon"})
        EXPECT_EQ(song->get(key, TRUE), "") << key;
}

TEST(CSongTest, RemoveReportsWhetherTheKeyWasThere) {
    SongPtr song(new CSong);
    EXPECT_EQ(song->remove("TYER"), -1);
    song->set("TYER", "1999");
    EXPECT_EQ(song->remove("TYER"), 0);
    EXPECT_EQ(song->remove("TYER"), -1);
}

TEST(CSongTest, ContainsLooksAtTheFourBrowseFieldsIgnoringCase) {
    SongPtr song(new CSong);
    song->set("TIT2", "BEAT It");
    song->set("TYER", "beatyear");
    song->set("FILE", "/music/beatfile.ogg");
    EXPECT_TRUE(song->contains("beat"));
    EXPECT_TRUE(song->contains("T i"));
    EXPECT_FALSE(song->contains("year"));
    EXPECT_FALSE(song->contains("file"));
    SongPtr artistOnly(new CSong);
    artistOnly->set("TPE1", "Dead Beats");
    EXPECT_TRUE(artistOnly->contains("BEAT"));
}

// A song without a title carries its path as one; it shows as the file's name alone.
TEST(CSongTest, AnUntitledSongShowsItsFileName) {
    struct Case {
        const char* title;
        const char* file;
        const char* shown;
    };
    const Case cases[] = {
        {"/music/Live/track 01.mp3", "/music/Live/track 01.mp3", "track 01"},
        {"/music/v1.2/take.two.flac", "/music/v1.2/take.two.flac", "take.two"},
        {"/music/v1.2/noextension", "/music/v1.2/noextension", "noextension"},
        {"/music/.hidden", "/music/.hidden", ".hidden"},
        {"Real Title", "/music/Real Title.mp3", "Real Title"},
        // A title that only looks like a path is the tag's own text.
        {"/a/b.mp3", "/music/b.mp3", "/a/b.mp3"},
        {"", "/music/x.ogg", " unknown"},
    };
    for (const Case& c : cases) {
        SongPtr song(new CSong);
        song->set("TIT2", c.title);
        song->set("FILE", c.file);
        song->set("TPE1", "A");
        EXPECT_EQ(song->shownTitle(), c.shown) << c.title;
        EXPECT_EQ(song->description(), CString(c.shown) + " by A on  unknown in  unknown");
    }
}

TEST(CSongTest, CopyTakesEveryPair) {
    SongPtr song(new CSong);
    song->set("TIT2", "T");
    song->set("FILE", "/f");
    SongPtr copy(new CSong(song));
    EXPECT_EQ(copy->get("TIT2", FALSE), "T");
    EXPECT_EQ(copy->get("FILE", FALSE), "/f");
    EXPECT_EQ(copy->pairs().GetCount(), 2);
}

namespace {

std::vector<std::string> titles(const SongList& list) {
    std::vector<std::string> out;
    for (SongListNode* n = list.first; n; n = n->next)
        out.push_back(n->song->get("TIT2", FALSE).str());
    return out;
}

SongPtr titled(const char* title) {
    SongPtr s(new CSong);
    s->set("TIT2", title);
    return s;
}

// An object that shows its reference count and its deletion.
struct Counted {
    int refs = 0;
    bool* deleted;
    explicit Counted(bool* flag) : deleted(flag) {}
    void addRef() { ++refs; }
    int release() {
        if (--refs > 0)
            return refs;
        *deleted = true;
        delete this;
        return 0;
    }
};

}  // namespace

TEST(RefPtrTest, CopiesCountAndTheLastHandleDeletes) {
    bool deleted = false;
    {
        RefPtr<Counted> a(new Counted(&deleted));
        EXPECT_EQ(a->refs, 1);
        RefPtr<Counted> b = a;
        EXPECT_EQ(a->refs, 2);
        RefPtr<Counted>& same = b;
        b = same;  // self-assignment keeps the object
        EXPECT_EQ(a->refs, 2);
        b = RefPtr<Counted>();
        EXPECT_EQ(a->refs, 1);
        EXPECT_FALSE(deleted);
    }
    EXPECT_TRUE(deleted);
}

TEST(SongListTest, SongAtOutsideTheListIsEmpty) {
    SongList list;
    EXPECT_TRUE(list.songAt(0).isEmpty());
    list.append(titled("a"));
    list.append(titled("b"));
    EXPECT_EQ(list.songAt(1)->get("TIT2", FALSE), "b");
    EXPECT_TRUE(list.songAt(2).isEmpty());
    EXPECT_TRUE(list.songAt(-1).isEmpty());
}

TEST(SongListTest, RemoveKeepsTheEndsLinked) {
    SongList list;
    EXPECT_EQ(list.remove(nullptr), 0);
    list.append(titled("a"));
    list.append(titled("b"));
    list.append(titled("c"));
    EXPECT_EQ(list.remove(list.first->next), 1);
    EXPECT_EQ(titles(list), (std::vector<std::string>{"a", "c"}));
    EXPECT_EQ(list.first->next, list.last);
    EXPECT_EQ(list.last->prev, list.first);
    list.remove(list.first);
    EXPECT_EQ(titles(list), (std::vector<std::string>{"c"}));
    EXPECT_EQ(list.first->prev, nullptr);
    list.remove(list.first);
    EXPECT_EQ(list.first, nullptr);
    EXPECT_EQ(list.last, nullptr);
    EXPECT_EQ(list.count, 0);
}

TEST(SongListTest, ReplaceKeepsTheNodeInPlace) {
    SongList list;
    list.append(titled("a"));
    list.append(titled("b"));
    SongListNode* first = list.first;
    list.replace(first, titled("x"));
    EXPECT_EQ(list.first, first);
    EXPECT_EQ(titles(list), (std::vector<std::string>{"x", "b"}));
    EXPECT_EQ(list.count, 2);
}
