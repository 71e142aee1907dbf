// The main window's tables that other parts hold it to: the key table, the codes the command
// menu closes with, the remote's function numbers (the names its learned keys are stored
// under), the Open filter, the search row's states and the play position after a playlist
// delete. The Alt keys (against the window's Player menu) and the media keys are checked
// through the window (MainWindowCommandsTest).
#include <gtest/gtest.h>

#include <utility>

#include "player/commands/MainCommands.h"
#include "player/commands/OpenFileFilter.h"
#include "player/playback/PlaylistDelete.h"
#include "player/lists/SearchPanel.h"

namespace {

TEST(MainTablesTest, KeyTableSwallowsEscAndPassesF6On) {
    EXPECT_EQ(keyDownDecision(27).action, KeyAction::kSwallow);
    EXPECT_TRUE(keyDownDecision(27).consumed);
    EXPECT_EQ(keyDownDecision(13).action, KeyAction::kSelectFocused);
    EXPECT_FALSE(keyDownDecision(13).consumed);  // only when a list took it
    EXPECT_EQ(keyDownDecision(46).action, KeyAction::kDelete);
    EXPECT_EQ(keyDownDecision(116).action, KeyAction::kRelayout);
    EXPECT_TRUE(keyDownDecision(116).consumed);
    EXPECT_EQ(keyDownDecision(117).action, KeyAction::kCheckDatabase);
    EXPECT_FALSE(keyDownDecision(117).consumed);
    EXPECT_EQ(keyDownDecision(65).action, KeyAction::kPassOn);
}

TEST(MainTablesTest, CommandMenuCodes) {
    EXPECT_EQ(commandMenuCommand(10), MainCommand::kNone);  // the menu's Exit
    EXPECT_EQ(commandMenuCommand(11), MainCommand::kShufflePlaylist);
    EXPECT_EQ(commandMenuCommand(12), MainCommand::kRandomizePlaylist);
    EXPECT_EQ(commandMenuCommand(13), MainCommand::kClearPlaylist);
    EXPECT_EQ(commandMenuCommand(14), MainCommand::kSavePlaylistUnasked);
    EXPECT_EQ(commandMenuCommand(15), MainCommand::kLoadPlaylist);
    EXPECT_EQ(commandMenuCommand(16), MainCommand::kPause);
    EXPECT_EQ(commandMenuCommand(17), MainCommand::kPlay);
    EXPECT_EQ(commandMenuCommand(18), MainCommand::kStop);
    EXPECT_EQ(commandMenuCommand(19), MainCommand::kRemoteHelp);
    EXPECT_EQ(commandMenuCommand(-1), MainCommand::kNone);
    // Not a button: the remote's Menu pressed in the command menu.
    EXPECT_EQ(commandMenuCommand(20), MainCommand::kSkinMenu);
    EXPECT_EQ(commandMenuCommand(21), MainCommand::kNone);
}

TEST(MainTablesTest, RemoteFunctions) {
    const MainCommand expected[26] = {
        MainCommand::kNavUp,
        MainCommand::kNavDown,
        MainCommand::kNavLeft,
        MainCommand::kNavRight,
        MainCommand::kNavSelect,
        MainCommand::kNavMenu,
        MainCommand::kNavExit,
        MainCommand::kNavDelete,
        MainCommand::kVolumeUp,
        MainCommand::kVolumeDown,
        MainCommand::kNavPageUp,
        MainCommand::kNavPageDown,
        MainCommand::kPlay,
        MainCommand::kPause,
        MainCommand::kStop,
        MainCommand::kNextSong,
        MainCommand::kPreviousSong,
        MainCommand::kSeekForward,
        MainCommand::kSeekBack,
        MainCommand::kAlphaUp,
        MainCommand::kAlphaDown,
        MainCommand::kRandomizePlaylist,
        MainCommand::kShufflePlaylist,
        MainCommand::kClearPlaylist,
        MainCommand::kLoadPlaylist,
        MainCommand::kSavePlaylistUnasked,
    };
    for (int i = 0; i < 26; i++) EXPECT_EQ(remoteCommand(i), expected[i]) << i;
    for (int n : {-1, 26, 1000}) EXPECT_EQ(remoteCommand(n), MainCommand::kNone) << n;
}

TEST(MainTablesTest, OpenFilterSortedWithWav) {
    const CString filter = openFileFilter({"mp3", "wma", "ogg", "flac"});
    EXPECT_EQ(filter, CString("flac,mp3,ogg,wav,wma files{*.flac;*.mp3;*.ogg;*.wav;*.wma}|"
                              "*.flac;*.mp3;*.ogg;*.wav;*.wma|All Files {*.*}|*.*||"));
    EXPECT_EQ(qtFileFilter(filter).toStdString(),
              "flac,mp3,ogg,wav,wma files (*.flac *.mp3 *.ogg *.wav *.wma);;All Files (*)");
    // Sorted case-sensitively, as the list helper does.
    EXPECT_EQ(openFileFilter({"Mp3"}).Left(12), CString("Mp3,wav file"));
}

TEST(MainTablesTest, SearchRowStates) {
    SearchPanel panel;
    EXPECT_EQ(panel.clear(), FALSE);  // closed: nothing to make whole
    EXPECT_EQ(panel.open(), TRUE);
    EXPECT_TRUE(panel.stateChanged());
    panel.searchWasShown = panel.searchShown;
    EXPECT_EQ(panel.open(), FALSE);   // open already: the caller closes it
    EXPECT_EQ(panel.clear(), FALSE);  // just opened: the library is whole
    panel.searched();                 // with or without hits, the library is narrowed
    EXPECT_EQ(panel.searchCleared, 0);
    EXPECT_EQ(panel.clear(), TRUE);
    EXPECT_EQ(panel.clear(), FALSE);  // cleared twice: only the first counts
    panel.close();
    EXPECT_EQ(panel.searchShown, 0);
    EXPECT_TRUE(panel.stateChanged());

    EXPECT_EQ(SearchPanel::resultText(1, "rain"), CString("1 song found with 'rain' "));
    EXPECT_EQ(SearchPanel::resultText(0, "x y"), CString("0 songs found with 'x y' "));
    EXPECT_EQ(SearchPanel::resultText(12, "a"), CString("12 songs found with 'a' "));
    EXPECT_EQ(SearchPanel::resultText(5, ""), CString(""));
}

TEST(MainTablesTest, SearchRowGeometry) {
    const int widths[3] = {60, 50, 55};
    const SearchPanel::Row row = SearchPanel::rowFrom(POINT{16, 400}, 200, 14, widths, 990);
    EXPECT_EQ(row.edit.bottom, 418);
    EXPECT_EQ(row.go.left, 221);
    EXPECT_EQ(row.clear.left, 286);
    EXPECT_EQ(row.close.left, 341);
    EXPECT_EQ(row.label.left, 401);
    EXPECT_EQ(row.label.right - row.label.left, 990 - 396 - 4);
    EXPECT_EQ(row.label.bottom - row.label.top, 22);

    SearchPanel panel;
    EXPECT_EQ(panel.columns(row.edit, 300).top, 400);
    EXPECT_EQ(panel.columns(row.edit, 300).height, 300);
    panel.open();
    // Open: the columns move down by the row's height + 5 and lose as much.
    EXPECT_EQ(panel.columns(row.edit, 300).top, 423);
    EXPECT_EQ(panel.columns(row.edit, 300).height, 300 - 18 - 5);
}

TEST(MainTablesTest, PlaylistDeleteKeepsTheNextSong) {
    struct Case {
        int row, playing, count;
        int index;
        bool restart;
        int selection;
    };
    const Case cases[] = {
        {1, 3, 5, 2, false, 1},  // above the playing entry: the index follows its song
        {4, 3, 5, 3, false,
         3},                    // below: nothing moves; the last row's delete selects the one above
        {3, 3, 5, 2, true, 3},  // the playing one: the entry moving into its place plays
        {4, 4, 5, 3, true, 3},  // the playing last one: the loop wraps to the first
        {0, 0, 1, -1, true, -1},   // the only one: nothing left to select
        {0, -1, 2, -1, false, 0},  // nothing played yet
    };
    for (const Case& c : cases) {
        const PlaylistDelete d = afterPlaylistDelete(c.row, c.playing, c.count);
        EXPECT_EQ(d.playlistIndex, c.index)
            << c.row << " of " << c.count << ", playing " << c.playing;
        EXPECT_EQ(d.restart, c.restart) << c.row;
        EXPECT_EQ(d.selection, c.selection) << c.row;
    }
}

}  // namespace
