/*
 * Turns the numbers of the window's input sources into MainCommand values, with one switch or
 * table for Alt characters, media keys, the command menu and the remote. Nothing here keeps state
 * or carries a command out; a number without an entry gives kNone, or for a plain key the decision
 * that passes it on. One command may be reached from several sources, so a new one may need an
 * entry in more than one table. The last two functions sort the commands already chosen:
 * isNavigationCommand by the enum's order, navKey by its own list of seven.
 */
#include "player/commands/MainCommands.h"

#include <Qt>
#include <array>
#include <cctype>
#include <cstddef>

// The cast keeps the argument in the range toupper accepts, since a negative value other than EOF
// is undefined there. Both 'p' and 'P' arrive at the case 'P' and give kPlay.
MainCommand altKeyCommand(int character) {
    switch (std::toupper(static_cast<unsigned char>(character))) {
        case 'A':
            return MainCommand::kPause;
        case 'C':
            return MainCommand::kClearPlaylist;
        case 'D':
            return MainCommand::kRandomizePlaylist;
        case 'E':
            return MainCommand::kSeekBack;
        case 'F':
            return MainCommand::kSeekForward;
        case 'H':
            return MainCommand::kShufflePlaylist;
        case 'I':
            return MainCommand::kPreviousSong;
        case 'J':
            return MainCommand::kAlphaUp;
        case 'K':
            return MainCommand::kAlphaDown;
        case 'L':
            return MainCommand::kLoadPlaylist;
        case 'M':
            return MainCommand::kSkinMenu;
        case 'N':
            return MainCommand::kNextSong;
        case 'O':
            return MainCommand::kVolumeDown;
        case 'P':
            return MainCommand::kPlay;
        case 'R':
            return MainCommand::kCommandMenu;
        case 'S':
            return MainCommand::kStop;
        case 'U':
            return MainCommand::kVolumeUp;
        case 'V':
            return MainCommand::kSavePlaylist;
        default:
            return MainCommand::kNone;
    }
}

// The action and the consumed flag are separate answers: F6 (117) starts its check and still
// travels on, while F5 (116) stops here. The default is the struct's own initial values, kPassOn
// and not consumed.
KeyDecision keyDownDecision(int key) {
    switch (key) {
        case 13:
            return {KeyAction::kSelectFocused, false};
        case 27:
            return {KeyAction::kSwallow, true};  // Esc never closes the main window
        case 46:
            return {KeyAction::kDelete, true};
        case 116:
            return {KeyAction::kRelayout, true};
        case 117:
            return {KeyAction::kCheckDatabase, false};
        default:
            return {};
    }
}

// Code 14 gives the save that asks for no name, where Alt+V gives kSavePlaylist, which may ask.
MainCommand commandMenuCommand(int code) {
    switch (code) {
        case 11:
            return MainCommand::kShufflePlaylist;
        case 12:
            return MainCommand::kRandomizePlaylist;
        case 13:
            return MainCommand::kClearPlaylist;
        case 14:
            return MainCommand::kSavePlaylistUnasked;
        case 15:
            return MainCommand::kLoadPlaylist;
        case 16:
            return MainCommand::kPause;
        case 17:
            return MainCommand::kPlay;
        case 20:
            return MainCommand::kSkinMenu;
        case 18:
            return MainCommand::kStop;
        case 19:
            return MainCommand::kRemoteHelp;
        default:
            return MainCommand::kNone;
    }
}

// The toggle key has a command of its own because the choice between play and pause depends on the
// playback state, which this table cannot see.
MainCommand mediaKeyCommand(int qtKey) {
    switch (qtKey) {
        case Qt::Key_MediaPlay:
            return MainCommand::kPlay;
        case Qt::Key_MediaPause:
            return MainCommand::kPause;
        case Qt::Key_MediaTogglePlayPause:
            return MainCommand::kPlayPause;
        case Qt::Key_MediaStop:
            return MainCommand::kStop;
        case Qt::Key_MediaNext:
            return MainCommand::kNextSong;
        case Qt::Key_MediaPrevious:
            return MainCommand::kPreviousSong;
        case Qt::Key_AudioForward:
            return MainCommand::kSeekForward;
        case Qt::Key_AudioRewind:
            return MainCommand::kSeekBack;
        case Qt::Key_VolumeUp:
            return MainCommand::kVolumeUp;
        case Qt::Key_VolumeDown:
            return MainCommand::kVolumeDown;
        default:
            return MainCommand::kNone;
    }
}

MainCommand remoteCommand(int function) {
    // The position in the table is the function's number, so the order must not change: 0 is
    // kNavUp, 8 is kVolumeUp, 12 is kPlay and 25 is kSavePlaylistUnasked. If a row were dropped,
    // the later ones would move up one number and the last place would silently become kNone, the
    // enum's zero.
    static constexpr std::array<MainCommand, 26> kTable = {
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
    // Tested while still signed, because a negative function cast to size_t would become a huge
    // index.
    if (function < 0 || function >= static_cast<int>(kTable.size()))
        return MainCommand::kNone;
    return kTable[static_cast<size_t>(function)];
}

// Rests on the enum's order: whatever is declared between kNavUp and kAlphaDown counts as
// navigation, so a player command must not be inserted there.
bool isNavigationCommand(MainCommand command) {
    return command >= MainCommand::kNavUp && command <= MainCommand::kAlphaDown;
}

// The delete, page and alpha commands pass isNavigationCommand and still give no key here, so a
// caller has to handle the empty result for navigation commands too.
std::optional<NavKey> navKey(MainCommand command) {
    switch (command) {
        case MainCommand::kNavUp:
            return NavKey::kUp;
        case MainCommand::kNavDown:
            return NavKey::kDown;
        case MainCommand::kNavLeft:
            return NavKey::kLeft;
        case MainCommand::kNavRight:
            return NavKey::kRight;
        case MainCommand::kNavSelect:
            return NavKey::kSelect;
        case MainCommand::kNavMenu:
            return NavKey::kMenu;
        case MainCommand::kNavExit:
            return NavKey::kExit;
        default:
            return std::nullopt;
    }
}
