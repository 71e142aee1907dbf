// The index of a tree's label records.
#include <gtest/gtest.h>

#include <algorithm>
#include <random>
#include <string>
#include <utility>
#include <vector>

#include "library/LabelIndex.h"
#include "library/MDatabase.h"
#include "library/MList.h"
#include "tests/library/LibraryFixture.h"

namespace {

struct Label {
    int parent;
    std::string text;
    int record;
};

}  // namespace

// Labels taken out of a crowded index leave every other one findable: the slots after a
// hole move back into it, so no lookup stops short of its label.
TEST(LabelIndexTest, EraseKeepsEveryOtherLabelFindable) {
    RefPtr<MMemory> store(new MMemory);
    MList root(store);
    std::vector<Label> labels;
    LabelIndex index;
    // The same texts under two parents, enough of them that the table grows and its slots
    // run into each other.
    int second = 0;
    for (int parent : {0, -1}) {
        MList list = parent == 0 ? root : MList(MRecord(&store, second));
        for (int i = 0; i < 700; ++i) {
            const std::string text = "label " + std::to_string(i);
            const int record = list.prepend(text.c_str());
            ASSERT_GT(record, 0);
            const int under = parent == 0 ? 0 : second;
            index.add(under, text, record);
            labels.push_back({under, text, record});
            if (parent == 0 && i == 0)
                second = record;
        }
    }
    std::mt19937 random(47);
    std::shuffle(labels.begin(), labels.end(), random);
    const size_t erased = labels.size() / 2;
    for (size_t e = 0; e < erased; ++e) {
        index.erase(labels[e].parent, labels[e].text, labels[e].record);
        EXPECT_EQ(index.find(*store, labels[e].parent, labels[e].text), -1) << labels[e].text;
        // Checked after every tenth erase: each one may move any slot of its run.
        if (e % 10 != 9)
            continue;
        for (size_t k = e + 1; k < labels.size(); ++k) {
            ASSERT_EQ(index.find(*store, labels[k].parent, labels[k].text), labels[k].record)
                << "after " << e + 1 << " erased: " << labels[k].text;
        }
    }
    for (size_t e = 0; e < erased; ++e)
        index.add(labels[e].parent, labels[e].text, labels[e].record);
    for (const Label& label : labels)
        EXPECT_EQ(index.find(*store, label.parent, label.text), label.record) << label.text;
    // An erase of what is not there changes nothing.
    index.erase(0, "label 1", labels[0].record + 1);
    index.erase(12345, "nothing", 99);
    for (const Label& label : labels)
        EXPECT_EQ(index.find(*store, label.parent, label.text), label.record) << label.text;
}

class LabelIndexFillTest : public LibraryFixture {};

// An index made from a tree finds what a walk of each label list finds, and no title.
TEST_F(LabelIndexFillTest, FillFindsEveryLabelAWalkFinds) {
    MDatabase db;
    db.addSong(song("Rock", "Abba", "Gold", "One", "/m/1.ogg"));
    db.addSong(song("Pop", "Abba", "Arrival", "Two", "/m/2.ogg"));
    db.addSong(song("Rock", "Björk", "Post", "Gold", "/m/3.ogg"));
    LabelIndex index;
    ASSERT_TRUE(index.fill(*db.store));
    size_t found = 0;
    for (MListIter genres(db.genres()); genres.more();) {
        const MRecord genre = genres.next();
        EXPECT_EQ(index.find(*db.store, 0, genre.labelView()), genre.offset);
        for (MListIter artists{MList(genre)}; artists.more();) {
            const MRecord artist = artists.next();
            EXPECT_EQ(index.find(*db.store, genre.offset, artist.labelView()), artist.offset);
            for (MListIter albums{MList(artist)}; albums.more();) {
                const MRecord album = albums.next();
                EXPECT_EQ(index.find(*db.store, artist.offset, album.labelView()), album.offset);
                ++found;
                for (MListIter titles{MList(album)}; titles.more();)
                    EXPECT_EQ(index.find(*db.store, album.offset, titles.next().labelView()), -1);
            }
        }
    }
    // (" all" and two genres) x (" all" and their artists) x (" all" and their albums), but
    // never (G, " all", " all").
    EXPECT_EQ(found, 17u);
    EXPECT_EQ(index.find(*db.store, 0, "Jazz"), -1);
}

TEST_F(LabelIndexFillTest, ALabelTwiceInAListIsRefused) {
    MDatabase db;
    db.addSong(song("Rock", "Abba", "Gold", "One", "/m/1.ogg"));
    MList(db.store).prepend("Rock");
    LabelIndex index;
    EXPECT_FALSE(index.fill(*db.store));
    EXPECT_TRUE(index.empty());
}
