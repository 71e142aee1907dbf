// The record store: MMemory, MRecord, MList.
#include <gtest/gtest.h>

#include <functional>
#include <string_view>

#include "library/MList.h"
#include "library/MMemory.h"
#include "library/MRecord.h"
#include "tests/library/LibraryFixture.h"

namespace {

using Store = RefPtr<MMemory>;

Store newStore() {
    return Store(new MMemory);
}

class RecordStoreTest : public LibraryFixture {};

}  // namespace

TEST(MMemoryTest, GrowReservesZeroBytesInWholeSteps) {
    Store store = newStore();
    EXPECT_EQ(store->getUsed(), -1);
    EXPECT_EQ(store->getCapacity(), 5000);
    EXPECT_EQ(store->grow(6000), 0);
    EXPECT_EQ(store->getCapacity(), 10000);
    EXPECT_EQ(store->getUsed(), 6000);
    EXPECT_EQ(store->grow(10), 6000);
    EXPECT_EQ(store->getInt(6004), 0);
    EXPECT_EQ(store->grow(-1), -1);
    EXPECT_EQ(store->getUsed(), 6010);
}

// A reserved block keeps the contents and the zeros past them, also once grown past the
// reservation, and the store can be emptied and loaded again afterwards.
TEST(MMemoryTest, ReserveKeepsContentsAndZerosThroughLaterGrowth) {
    Store store = newStore();
    ASSERT_EQ(store->grow(104), 0);
    ASSERT_EQ(store->setInt(100, 0x12345678), 0);
    ASSERT_TRUE(store->reserve(1 << 20));
    EXPECT_EQ(store->getUsed(), 104);
    EXPECT_EQ(store->getCapacity(), 5000);
    EXPECT_EQ(store->getInt(100), 0x12345678);
    EXPECT_TRUE(store->reserve(100));  // smaller than what is there: nothing to do
    const int far = store->grow(3 << 20);
    ASSERT_EQ(far, 104);
    EXPECT_EQ(store->getInt(100), 0x12345678);
    const std::string_view bytes = store->bytes();
    EXPECT_EQ(bytes.find_first_not_of('\0', 104), std::string_view::npos);
    store->setInt(store->getUsed() - 4, -1);
    EXPECT_EQ(store->getInt(store->getUsed() - 4), -1);
    store->reset();
    EXPECT_EQ(store->getUsed(), -1);
    EXPECT_EQ(store->grow(8), 0);
    EXPECT_EQ(store->getInt(4), 0);
}

// A store reserving room may be handed the block a freed store reserved and wrote: it still
// reads zeros past its own contents, however far it grows.
TEST(MMemoryTest, ABlockHandedOnFromAFreedStoreIsZeroPastTheContents) {
    constexpr int kRoom = 1 << 20;
    {
        Store used = newStore();
        ASSERT_TRUE(used->reserve(kRoom));
        const int at = used->grow(kRoom - 1000);
        ASSERT_EQ(at, 0);
        for (int offset = 0; offset + 4 <= used->getUsed(); offset += 4) used->setInt(offset, -1);
    }
    Store store = newStore();
    ASSERT_EQ(store->grow(104), 0);
    ASSERT_EQ(store->setInt(100, 0x2468ACE0), 0);
    ASSERT_TRUE(store->reserve(kRoom));
    EXPECT_EQ(store->getInt(100), 0x2468ACE0);
    // Within the capacity the store has, and past it.
    ASSERT_EQ(store->grow(1000), 104);
    EXPECT_EQ(store->bytes().find_first_not_of('\0', 104), std::string_view::npos);
    ASSERT_EQ(store->grow(kRoom + 5000), 1104);
    EXPECT_EQ(store->bytes().find_first_not_of('\0', 104), std::string_view::npos);
}

// A block made ready ahead (the search does it while the person types) serves the next
// reserve, also one made while a kept block is already there, and reads zeros.
TEST(MMemoryTest, ABlockMadeReadyAheadServesTheNextReserve) {
    constexpr int kRoom = 1 << 20;
    MMemory::prepareSpares(kRoom, kRoom / 2, 1);
    MMemory::prepareSpares(kRoom / 2, kRoom / 2, 1);
    Store store = newStore();
    ASSERT_EQ(store->grow(104), 0);
    ASSERT_EQ(store->setInt(100, 0x13579BDF), 0);
    ASSERT_TRUE(store->reserve(kRoom));
    EXPECT_EQ(store->getInt(100), 0x13579BDF);
    ASSERT_EQ(store->grow(kRoom - 200), 104);
    EXPECT_EQ(store->bytes().find_first_not_of('\0', 104), std::string_view::npos);
    ASSERT_EQ(store->setInt(kRoom - 100, 7), 0);
    EXPECT_EQ(store->getInt(kRoom - 100), 7);
}

// Two blocks made ready serve two stores held at once (a result shown while the next is
// filed), each reading zeros past what it keeps; a store larger than the blocks made ready
// maps a block of its own, and a block kept from a freed store serves the next.
TEST(MMemoryTest, TwoBlocksMadeReadyServeTwoStoresAtOnce) {
    constexpr int kRoom = 1 << 20;
    MMemory::keepSpares(0);
    MMemory::prepareSpares(kRoom, kRoom, 2);
    // Already there: nothing more is made.
    MMemory::prepareSpares(kRoom, kRoom, 2);
    auto fill = [](Store& store, int room, int value) {
        ASSERT_EQ(store->grow(104), 0);
        ASSERT_EQ(store->setInt(100, value), 0);
        ASSERT_TRUE(store->reserve(room));
        ASSERT_EQ(store->grow(room - 200), 104);
        EXPECT_EQ(store->getInt(100), value);
        EXPECT_EQ(store->bytes().find_first_not_of('\0', 104), std::string_view::npos);
        for (int offset = 104; offset + 4 <= store->getUsed(); offset += 4)
            store->setInt(offset, value);
    };
    Store shown = newStore();
    fill(shown, kRoom, 11);
    Store next = newStore();
    fill(next, kRoom, 22);
    Store larger = newStore();
    fill(larger, 3 * kRoom, 33);
    EXPECT_EQ(shown->getInt(kRoom - 200), 11);
    EXPECT_EQ(next->getInt(kRoom - 200), 22);
    shown = Store();
    Store after = newStore();
    fill(after, kRoom / 2, 44);
    EXPECT_EQ(next->getInt(kRoom - 200), 22);
    MMemory::keepSpares(0);
}

// Every write moves a store's change count on, and reads leave it; each store has a serial
// number of its own. Results worked out from a store (its statistics) are kept by them.
TEST(MMemoryTest, WritesMoveTheChangeCountOnAndReadsDoNot) {
    Store store = newStore();
    Store other = newStore();
    EXPECT_NE(store->serial(), other->serial());
    ASSERT_EQ(store->grow(200), 0);
    const struct {
        const char* what;
        std::function<void()> step;
        bool writes;
    } steps[] = {
        {"grow", [&] { store->grow(40); }, true},
        {"grow past the capacity", [&] { store->grow(6000); }, true},
        {"setInt", [&] { store->setInt(8, 5); }, true},
        {"setString", [&] { store->setString(20, "abc"); }, true},
        {"setHeader", [&] { store->setHeader(40, 17, 0); }, true},
        {"ptr", [&] { store->ptr(60); }, true},
        {"reserve", [&] { store->reserve(1 << 16); }, false},
        {"getInt", [&] { store->getInt(8); }, false},
        {"textAt",
         [&] {
             std::string_view text;
             store->textAt(20, text);
         },
         false},
        {"bytes", [&] { store->bytes(); }, false},
        {"reset", [&] { store->reset(); }, true},
    };
    for (const auto& step : steps) {
        SCOPED_TRACE(step.what);
        const uint64_t before = store->changeCount();
        step.step();
        EXPECT_EQ(store->changeCount() != before, step.writes);
    }
}

TEST(MMemoryTest, NumbersAreLittleEndianAndBounded) {
    Store store = newStore();
    EXPECT_EQ(store->setInt(0, 5), -1);  // nothing is used yet
    store->grow(10);
    EXPECT_EQ(store->setInt(3, 0x01020304), 0);
    EXPECT_EQ(store->bytes().substr(3, 4), std::string("\x04\x03\x02\x01", 4));
    EXPECT_EQ(store->getInt(3), 0x01020304);
    EXPECT_EQ(store->getInt(6), 1);   // used - 4
    EXPECT_EQ(store->getInt(7), -1);  // used - 3
    EXPECT_EQ(store->setInt(7, 9), -1);
    EXPECT_EQ(store->getInt(-1), -1);
    EXPECT_EQ(store->setString(8, "x"), 0);
    EXPECT_EQ(store->setString(9, "x"), -1);  // its zero would pass the used bytes
}

TEST_F(RecordStoreTest, AddressOutsideTheStoreIsReportedOnce) {
    Store store = newStore();
    store->grow(4);
    EXPECT_NE(store->addr(3), nullptr);
    EXPECT_EQ(store->addr(4), nullptr);
    EXPECT_EQ(store->addr(-2), nullptr);
    ASSERT_EQ(prompter_.count(), 1u);
    EXPECT_EQ(prompter_.last().caption, "Warning");
    EXPECT_EQ(prompter_.last().text, "Fatal error: MMemory::addr: 4 4");
    EXPECT_TRUE(logHas("Fatal error: MMemory::addr: -2 4"));
}

TEST(MListTest, ANewStoreGetsItsHeaderAndAnEmptyRootList) {
    Store store = newStore();
    MList root(store);
    EXPECT_EQ(store->getUsed(), 100);
    EXPECT_EQ(root.head(), -1);
    EXPECT_EQ(root.count(), 0);
    EXPECT_EQ(root.find("x"), -1);
}

TEST(MListTest, PrependLinksNewRecordsFirst) {
    Store store = newStore();
    MList root(store);
    EXPECT_EQ(root.prepend("one"), 100);
    EXPECT_EQ(root.prepend("two"), 120);
    EXPECT_EQ(root.prepend("three"), 140);
    EXPECT_EQ(root.head(), 140);
    struct Expected {
        int offset, length, prev, next;
        const char* label;
    };
    for (const Expected& e :
         {Expected{140, 22, 0, 120, "three"}, Expected{120, 20, 140, 100, "two"},
          Expected{100, 20, 120, 0, "one"}}) {
        const MRecord r(&store, e.offset);
        EXPECT_EQ(r.length(), e.length) << e.label;
        EXPECT_EQ(r.prev(), e.prev) << e.label;
        EXPECT_EQ(r.next(), e.next) << e.label;
        EXPECT_EQ(r.ptr(), 0) << e.label;
        EXPECT_EQ(r.label(), e.label);
    }
    EXPECT_EQ(root.find("two"), 120);
    EXPECT_EQ(root.count(), 3);
}

TEST(MListTest, RemoveUnlinksAndKeepsTheBytes) {
    Store store = newStore();
    MList root(store);
    root.prepend("one");
    root.prepend("two");
    root.prepend("three");
    const int used = store->getUsed();
    root.remove("nothing");
    EXPECT_EQ(root.count(), 3);
    root.remove("two");
    EXPECT_EQ(MRecord(&store, 140).next(), 100);
    EXPECT_EQ(MRecord(&store, 100).prev(), 140);
    EXPECT_EQ(MRecord(&store, 120).label(), "two");  // unlinked, still there
    root.remove("three");
    EXPECT_EQ(root.head(), 100);
    EXPECT_EQ(MRecord(&store, 100).prev(), 0);
    root.remove("one");
    EXPECT_EQ(root.head(), -1);
    EXPECT_EQ(store->getUsed(), used);
    // A record that is no longer linked never makes a removal write the header.
    root.prepend("four");
    root.remove(MRecord(&store, 120));
    EXPECT_EQ(store->getInt(8), 0);
    EXPECT_EQ(root.count(), 1);
}

TEST_F(RecordStoreTest, KeyValueRecordsAndChildLists) {
    Store store = newStore();
    MList root(store);
    const MRecord parent = root.record("Title", 0);
    EXPECT_EQ(parent.ptr(), 0);
    MList children(parent);
    EXPECT_EQ(parent.ptr(), -1);  // asked for, now an empty list
    const int kv = children.prependKV("TIT2", "Hello");
    EXPECT_EQ(MRecord(&store, kv).length(), 27);
    EXPECT_EQ(parent.ptr(), kv);
    EXPECT_EQ(parent.childValue("TIT2"), "Hello");
    EXPECT_EQ(parent.childValue("TALB"), "");
    EXPECT_EQ(std::string(MRecord(&store, kv).getValp()), "Hello");

    EXPECT_EQ(children.prependKV("TITLE", "Hello"), -1);
    EXPECT_EQ(children.count(), 1);
    ASSERT_EQ(prompter_.count(), 1u);
    EXPECT_EQ(prompter_.last().caption, "Error");
    EXPECT_EQ(prompter_.last().text, "Bad key passed to MRecord::label: TITLE Hello");

    const SongPtr song = parent.toSong();
    EXPECT_EQ(song->get("TIT2", FALSE), "Hello");
    EXPECT_EQ(song->pairs().GetCount(), 1);
    // sublist of an empty label, and of the null list, is the null list.
    EXPECT_TRUE(root.sublist("", 0).isNull());
    MList none = MList::null;
    EXPECT_TRUE(none.sublist("x", 0).isNull());
    EXPECT_EQ(MList::null.count(), 0);
}

TEST_F(RecordStoreTest, StoreFileReadKeepsTheStoreWhenThereIsNothingToLoad) {
    Store store(new MMemory(dataFile("Jukovant.jv")));
    MList root(store);
    root.prepend("kept");
    EXPECT_EQ(store->read(), -1);  // no file
    TempDir::write(dataFile("Jukovant.jv"), "");
    EXPECT_EQ(store->read(), -1);  // empty file
    EXPECT_EQ(MList(store).find("kept"), 100);

    EXPECT_EQ(store->write(), 0);
    Store loaded(new MMemory(dataFile("Jukovant.jv")));
    ASSERT_EQ(loaded->read(), 0);
    EXPECT_EQ(loaded->getUsed(), store->getUsed());
    EXPECT_EQ(loaded->getCapacity(), store->getUsed());
    EXPECT_EQ(MList(loaded).find("kept"), 100);
    EXPECT_EQ(loaded->changedOnDisk(), 0);
    EXPECT_EQ(Store(new MMemory)->write(), -1);  // no path
}
