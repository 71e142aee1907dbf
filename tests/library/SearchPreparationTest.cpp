// The memory of the first searches, made ready on a thread of its own while the person types:
// the room is handed over once, to a search that takes it at once (waiting while it is being
// made), and a preparation without a room keeps nobody waiting.
#include <gtest/gtest.h>

#include <memory>
#include <string_view>

#include "library/MMemory.h"
#include "library/SearchPreparation.h"

TEST(SearchPreparationTest, TheRoomMadeReadyIsHandedOverOnce) {
    SearchPreparation preparation;
    auto room = std::make_unique<SearchRoom>();
    room->found.resize(3);
    const SearchRoom* const own = room.get();
    preparation.start(5000, 1 << 20, true);
    // At once: the room may still be being made.
    ASSERT_TRUE(preparation.takeReady(room));
    ASSERT_TRUE(room);
    EXPECT_NE(room.get(), own);
    EXPECT_GE(room->songsPrepared(), 5000u);
    const SearchRoom* const taken = room.get();
    EXPECT_FALSE(preparation.takeReady(room));
    EXPECT_EQ(room.get(), taken);
    preparation.wait();
    MMemory::keepSpares(0);
}

TEST(SearchPreparationTest, WithoutARoomNobodyWaits) {
    SearchPreparation never;
    auto room = std::make_unique<SearchRoom>();
    const SearchRoom* const own = room.get();
    EXPECT_FALSE(never.takeReady(room));
    SearchPreparation blocksOnly;
    blocksOnly.start(5000, 1 << 20, false);
    EXPECT_FALSE(blocksOnly.takeReady(room));
    EXPECT_EQ(room.get(), own);
    // A room made by an earlier start is still there for the next search.
    SearchPreparation twice;
    twice.start(100, 1 << 16, true);
    twice.start(100, 1 << 16, false);
    EXPECT_TRUE(twice.takeReady(room));
    EXPECT_NE(room.get(), own);
    blocksOnly.wait();
    twice.wait();
    MMemory::keepSpares(0);
}

// The row closed while the blocks are still being made: one block stays, not two, whichever
// of the two ends first.
TEST(SearchPreparationTest, TheRowClosedWhileBlocksAreMadeKeepsOne) {
    MMemory::keepSpares(0);
    for (int round = 0; round < 3; ++round) {
        SearchPreparation preparation;
        preparation.start(100, 8 << 20, false);
        preparation.rowClosed();
        preparation.wait();
        EXPECT_EQ(MMemory::keptSpares(), 1) << round;
    }
    // Left open, the two are there for the first two searches.
    SearchPreparation open;
    open.start(100, 8 << 20, false);
    open.wait();
    EXPECT_EQ(MMemory::keptSpares(), 2);
    MMemory::keepSpares(0);
}

// Stores reserved while the blocks are still being made take them, in whichever order the
// two threads meet (a block being written is waited for, not met beside a mapping of the
// store's own): two stores held at once leave no block kept, and each reads zeros past what
// it wrote.
TEST(SearchPreparationTest, StoresReservedWhileBlocksAreMadeTakeThem) {
    constexpr int kRoom = 8 << 20;
    MMemory::keepSpares(0);
    for (int round = 0; round < 3; ++round) {
        SearchPreparation preparation;
        preparation.start(100, kRoom, false);
        RefPtr<MMemory> stores[2] = {RefPtr<MMemory>(new MMemory), RefPtr<MMemory>(new MMemory)};
        for (int i = 0; i < 2; ++i) {
            RefPtr<MMemory>& store = stores[i];
            ASSERT_EQ(store->grow(104), 0);
            ASSERT_EQ(store->setInt(100, 40 + i), 0);
            ASSERT_TRUE(store->reserve(kRoom));
            ASSERT_EQ(store->grow(kRoom - 200), 104);
            EXPECT_EQ(store->getInt(100), 40 + i);
            EXPECT_EQ(store->bytes().find_first_not_of('\0', 104), std::string_view::npos);
            store->setInt(kRoom - 200, i + 1);
        }
        preparation.wait();
        EXPECT_EQ(MMemory::keptSpares(), 0) << round;
        EXPECT_EQ(stores[0]->getInt(kRoom - 200), 1);
        EXPECT_EQ(stores[1]->getInt(kRoom - 200), 2);
    }
    // Given back, the blocks serve the searches after.
    EXPECT_EQ(MMemory::keptSpares(), 2);
    MMemory::keepSpares(0);
}
