// The main window's pure rules: hints, the remote help text, the frame hit test and size
// clamp, the column splitter arithmetic and the menus' items.
#include <gtest/gtest.h>

#include <string>

#include "controls/window/AppMessages.h"
#include "player/mainwindow/ColumnSplitter.h"
#include "player/mainwindow/FrameHitTest.h"
#include "player/mainwindow/HintTable.h"
#include "player/commands/MenuRules.h"
#include "player/commands/RemoteHelpText.h"

namespace {

// Messages are given as offsets from WM_APP. The flag changes the text for 0x24: with entries it
// offers to randomize the playlist, without them to add 100 random songs. For 0x1F the hint is the
// address passed in, and offsets without a hint give an empty text.
TEST(HintTableTest, HintsByMessage) {
    const struct {
        UINT offset;
        bool entries;
        const char* hint;
    } cases[] = {
        {0x1E, true, ""},
        {0x1F, true, "https://jukovant.example/"},
        {0x20, true, "Shuffle playlist"},
        {0x21, true, "Add a saved playlist to the playlist"},
        {0x24, true, "Randomize playlist"},
        {0x24, false, "Add 100 random songs to playlist from selected Genre"},
        {0x2A, false, "Volume"},
        {0x2C, false, "Menu: Settings, Options, Help"},
        {0x33, false, "Close Search"},
        {0x34, false, ""},
        {0x10, false, ""},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(HintTable::text(WM_APP + c.offset, c.entries, "https://jukovant.example/"),
                  c.hint)
            << std::hex << c.offset;
    }
}

TEST(RemoteHelpTextTest, TwoKeysARowUnderTheHeading) {
    std::vector<RemoteHelpText::Key> keys;
    // One described key out of 26 is enough to get the table; the others are listed with an empty
    // description.
    for (int i = 0; i < 26; ++i)
        keys.push_back({CString("F" + std::to_string(i)), i == 5 ? "Red" : ""});
    const std::string text = RemoteHelpText::build(keys).str();
    const std::string head =
        "Use Up,Down,Left,Right to navigate,\r\nSelect to queue up music.\r\n\r\n"
        "Function\tOn Remote\t| Function\tOn Remote\r\n"
        "_______________________________________\r\n";
    ASSERT_EQ(text.substr(0, head.size()), head);
    std::string rows = text.substr(head.size());
    int count = 0;
    // Steps past both bytes of each line end found. 26 keys at two a row make 13 rows.
    for (size_t at = 0; (at = rows.find("\r\n", at)) != std::string::npos; at += 2) ++count;
    EXPECT_EQ(count, 13);
    EXPECT_EQ(rows.substr(0, 11), "F0\t\t| F1\t\r\n");
    EXPECT_NE(rows.find("F4\t\t| F5\tRed\r\n"), std::string::npos);
}

// A list of keys that all lack a description is treated like an empty list: the notice replaces
// the whole table, heading included.
TEST(RemoteHelpTextTest, WithoutNamedKeysOrReceiverItSaysSo) {
    const char* none = "No Remote Control descriptions defined. See Settings/Remote.";
    EXPECT_EQ(RemoteHelpText::build({}), none);
    EXPECT_EQ(RemoteHelpText::build({{"Play", ""}, {"Stop", ""}}), none);
}

// Long descriptions once overflowed the row buffer: a row is cut, never longer than its
// bound, and never inside a multi-byte character.
TEST(RemoteHelpTextTest, LongRowsAreCutAtACharacter) {
    // 150 letters and three two-byte characters make 156 bytes. The text is used as both name and
    // description, so the row would pass 312 bytes uncut.
    const CString longText(std::string(150, 'x') + "\xC3\xA9\xC3\xA9\xC3\xA9");
    const std::string text = RemoteHelpText::build({{longText, longText}, {"b", "c"}}).str();
    const size_t start = text.find("xxx");
    const size_t end = text.find("\r\n", start);
    ASSERT_NE(end, std::string::npos);
    // The bound includes the line end, hence the 2 added to the row's length.
    EXPECT_LE(end + 2 - start, RemoteHelpText::kRowBytes);
    const std::string row = text.substr(start, end - start);
    // The row ends on a whole character: no dangling lead or continuation byte.
    const unsigned char last = static_cast<unsigned char>(row.back());
    // Accepts an ASCII byte, or 0xA9 with its lead byte 0xC3 before it. A lone 0xC3, or 0xA9
    // without its lead, would be half a character.
    EXPECT_TRUE(last < 0x80 ||
                (last == 0xA9 && static_cast<unsigned char>(row[row.size() - 2]) == 0xC3))
        << row;
}

// In a frame of 800 by 600 the grip is the corner square of 20 pixels, from 780 in both
// directions; 779 is already outside it. Gap rectangles leave out their right edge, so x = 103
// would hit the first one and 104 does not. Any other tested point inside the frame counts as
// caption, and x = 800 is outside.
TEST(FrameHitTestTest, GripGapsCaptionAndOutside) {
    const RECT gaps[3] = {{100, 50, 104, 70}, {200, 50, 204, 70}, {300, 50, 304, 70}};
    using FrameHitTest::Hit;
    const struct {
        POINT p;
        Hit hit;
    } cases[] = {
        {{799, 599}, Hit::ResizeGrip}, {{780, 580}, Hit::ResizeGrip}, {{779, 599}, Hit::Caption},
        {{101, 60}, Hit::ColumnGap},   {{303, 69}, Hit::ColumnGap},   {{104, 60}, Hit::Caption},
        {{0, 0}, Hit::Caption},        {{800, 10}, Hit::Outside},     {{-1, 10}, Hit::Outside},
    };
    for (const auto& c : cases)
        EXPECT_EQ(FrameHitTest::hitTest(800, 600, c.p, gaps), c.hit) << c.p.x << "," << c.p.y;
}

// The dragged edge gives way and the opposite one stays put. Dragging Left with 300 to 700 leaves
// 400 pixels, so left becomes 700 - 500 = 200. The height of 300 stays as it is there, because a
// side edge clamps the width alone. A corner clamps both: TopLeft from 20, 20 gives -480 and -380.
TEST(FrameHitTestTest, ADraggedFrameStopsAt500By400) {
    using namespace FrameHitTest;
    const struct {
        int edge;
        RECT in;
        RECT out;
    } cases[] = {
        {Left, {300, 0, 700, 300}, {200, 0, 700, 300}},
        {Right, {100, 0, 400, 300}, {100, 0, 600, 300}},
        {Top, {0, 100, 600, 300}, {0, -100, 600, 300}},
        {Bottom, {0, 100, 600, 300}, {0, 100, 600, 500}},
        {BottomRight, {10, 10, 20, 20}, {10, 10, 510, 410}},
        {TopLeft, {10, 10, 20, 20}, {-480, -380, 20, 20}},
        {Right, {0, 0, 900, 900}, {0, 0, 900, 900}},
    };
    for (const auto& c : cases) {
        RECT r = c.in;
        clampSizing(c.edge, r);
        EXPECT_TRUE(r.left == c.out.left && r.top == c.out.top && r.right == c.out.right &&
                    r.bottom == c.out.bottom)
            << c.edge << ": " << r.left << "," << r.top << "," << r.right << "," << r.bottom;
    }
}

// Four columns of 100 pixels from x = 10, a library 400 wide from 10 to 410.
const RECT kColumns[4] = {
    {10, 0, 110, 300}, {110, 0, 210, 300}, {210, 0, 310, 300}, {310, 0, 410, 300}};

// A drop moves the border between two neighbours, whose widths keep their sum of 200. Each
// fraction is a width divided by the library's: 50 / 400 = 0.125 and 150 / 400 = 0.375, stored as
// text with six decimals.
TEST(ColumnSplitterTest, DropWidthsAndFractions) {
    // Dropped 10 pixels right of the genre column's edge: it keeps its minimum of 50.
    ColumnSplitter::Drop d = ColumnSplitter::drop(1, 20, kColumns, 400);
    EXPECT_EQ(d.leftWidth, 50);
    EXPECT_EQ(d.rightWidth, 150);
    ASSERT_EQ(d.fractions.size(), 2u);
    EXPECT_EQ(d.fractions[0].name, "LibGenresWidth");
    EXPECT_EQ(d.fractions[0].value, "0.125000");
    EXPECT_EQ(d.fractions[1].name, "LibArtistsWidth");
    EXPECT_EQ(d.fractions[1].value, "0.375000");

    // Past the right column: the right one keeps 50.
    d = ColumnSplitter::drop(2, 400, kColumns, 400);
    // x = 400 would make the left column 400 - 110 = 290 wide; leaving 50 for its neighbour limits
    // it to 200 - 50 = 150.
    EXPECT_EQ(d.leftWidth, 150);
    EXPECT_EQ(d.rightWidth, 50);

    // The songs column takes the rest: only the albums fraction is written.
    d = ColumnSplitter::drop(3, 330, kColumns, 400);
    // The albums column starts at 210, so a drop at 330 makes it 120 wide, within both limits, and
    // 120 / 400 gives the 0.3 below.
    EXPECT_EQ(d.leftWidth, 120);
    EXPECT_EQ(d.rightWidth, 80);
    ASSERT_EQ(d.fractions.size(), 1u);
    EXPECT_EQ(d.fractions[0].name, "LibAlbumsWidth");
    EXPECT_EQ(d.fractions[0].value, "0.300000");

    // No library width to take a fraction of: nothing is written, nothing divides by zero.
    EXPECT_EQ(ColumnSplitter::drop(3, 330, kColumns, 0).fractions.size(), 0u);
}

TEST(ColumnSplitterTest, DragBarPlacesAndPercentages) {
    const RECT gaps[3] = {{108, 0, 112, 20}, {208, 0, 212, 20}, {308, 0, 312, 20}};
    // Splitters are numbered from 1, in the order of the gaps; 0 means that the point is on none
    // of them.
    EXPECT_EQ(ColumnSplitter::splitterAt({110, 5}, gaps), 1);
    EXPECT_EQ(ColumnSplitter::splitterAt({311, 19}, gaps), 3);
    EXPECT_EQ(ColumnSplitter::splitterAt({150, 5}, gaps), 0);

    // The bar follows the pointer but stops 50 pixels inside its two columns. Splitter 1 lies
    // between 10 and 210, so x = 15 is held at 60; splitter 2 lies between 110 and 310, so x = 500
    // is held at 260.
    EXPECT_EQ(ColumnSplitter::dragX(150, 1, kColumns, 10, 410), 150);
    EXPECT_EQ(ColumnSplitter::dragX(15, 1, kColumns, 10, 410), 60);
    EXPECT_EQ(ColumnSplitter::dragX(500, 2, kColumns, 10, 410), 260);
    // Within its columns but too near the library's own edge: no bar.
    EXPECT_EQ(ColumnSplitter::dragX(380, 3, kColumns, 10, 400), std::nullopt);
    // Splitter 0, the answer for no hit, gives no bar, so a result of splitterAt can be passed on
    // unchecked.
    EXPECT_EQ(ColumnSplitter::dragX(100, 0, kColumns, 10, 410), std::nullopt);

    // The share is the distance from the library's left edge over its width: (110 - 10) / 400 =
    // 25%. A width of zero gives a plain 0% instead of a division.
    EXPECT_EQ(ColumnSplitter::percentText(110, 10, 400), "25.00%");
    EXPECT_EQ(ColumnSplitter::percentText(10, 10, 400), "0.000%");
    EXPECT_EQ(ColumnSplitter::percentText(10, 10, 0), "0%");
}

// Lists 1 to 4 belong to the library and 5 is the playlist. Adding, tag editing and deleting from
// the library go with the first four, deleting from the playlist with the fifth; quick play is
// offered in 4 and 5.
TEST(MenuRulesTest, ContextItemsByList) {
    for (int list = 1; list <= 4; ++list) {
        const MenuRules::ContextItems items = MenuRules::contextItems(list);
        EXPECT_EQ(items.quickPlay, list == 4) << list;
        EXPECT_TRUE(items.addToPlaylist && items.editAudioTag && items.deleteFromLibrary) << list;
        EXPECT_FALSE(items.deleteFromPlaylist) << list;
    }
    const MenuRules::ContextItems playlist = MenuRules::contextItems(5);
    EXPECT_TRUE(playlist.quickPlay && playlist.deleteFromPlaylist);
    EXPECT_FALSE(playlist.addToPlaylist || playlist.editAudioTag || playlist.deleteFromLibrary);
}

// A skin's menu id is 33768 plus its place in the list, and skinForId reverses this: 33769 is
// place 1, Blue. An id past the last skin or below the first gives an empty name, so a foreign
// command picks no skin.
TEST(MenuRulesTest, SkinItemsInOrderWithTheCurrentOneChecked) {
    CStringList skins;
    for (const char* name : {"JVClassic", "Blue", "Green"}) skins.AddTail(name);
    const auto items = MenuRules::skinItems(skins, "Blue");
    ASSERT_EQ(items.size(), 3u);
    EXPECT_EQ(items[0].id, 33768u);
    EXPECT_EQ(items[2].id, 33770u);
    EXPECT_EQ(items[2].name, "Green");
    EXPECT_FALSE(items[0].checked);
    EXPECT_TRUE(items[1].checked);
    EXPECT_EQ(MenuRules::skinForId(skins, 33769), "Blue");
    EXPECT_EQ(MenuRules::skinForId(skins, 33771), "");
    EXPECT_EQ(MenuRules::skinForId(skins, 100), "");

    CStringList many;
    for (int i = 0; i < 1200; ++i) many.AddTail(CString("skin" + std::to_string(i)));
    // The menu stops at 999 skins, which keeps its ids within 33768 to 34766 however many skins
    // are installed.
    EXPECT_EQ(MenuRules::skinItems(many, "").size(), 999u);
}

}  // namespace
