// The main window's commands and the tables that map keys, command-menu codes and remote
// functions to them, and the navigation commands to the keys that drive dialogs and menus. The
// window carries a command out in one place (CPlayerDlg::runCommand); these tables only choose
// it, so they are checked without a window.
#pragma once

#include <optional>

#include "controls/window/NavKey.h"
#include "platform/WinTypes.h"

enum class MainCommand {
    kNone,
    kPlay,
    kPause,
    kStop,
    kNextSong,
    kPreviousSong,
    kSeekForward,
    kSeekBack,
    kVolumeUp,
    kVolumeDown,
    kPlayPause,  // the media keys' play/pause: Pause while a song plays or waits paused, else Play
    kClearPlaylist,
    kRandomizePlaylist,
    kShufflePlaylist,
    kLoadPlaylist,
    kSavePlaylist,
    kSavePlaylistUnasked,  // the remote's and the command menu's Save: no name is asked
    kSkinMenu,
    kCommandMenu,
    kRemoteHelp,
    // Navigation through the router.
    kNavUp,
    kNavDown,
    kNavLeft,
    kNavRight,
    kNavSelect,
    kNavMenu,
    kNavExit,
    kNavDelete,
    kNavPageUp,
    kNavPageDown,
    kAlphaUp,
    kAlphaDown,
};

// Alt+character (upper or lower case alike); kNone for characters without a command.
MainCommand altKeyCommand(int character);
// A keyboard's media key (Qt's key code): play, pause, play/pause, stop, next, previous,
// forward, rewind and the volume keys; kNone for other keys.
MainCommand mediaKeyCommand(int qtKey);

// What a key pressed in the window does before the focused control sees it.
enum class KeyAction { kPassOn, kSelectFocused, kSwallow, kDelete, kRelayout, kCheckDatabase };
struct KeyDecision {
    KeyAction action = KeyAction::kPassOn;
    // The key goes no further; Enter is consumed only when a list took it (the caller decides).
    bool consumed = false;
};
// key is a Windows virtual-key code (13 Enter, 27 Esc, 46 Delete, 116 F5, 117 F6).
KeyDecision keyDownDecision(int key);

// The command of a code the command menu closed with; kNone for its Exit (10) and anything
// outside 11..19.
MainCommand commandMenuCommand(int code);

// The command of a remote function 0..25 (RemoteFunction); kNone for any other number.
MainCommand remoteCommand(int function);

// Whether command moves through the active window (kNavUp to kAlphaDown) rather than acting
// on the player, the playlist or the window.
bool isNavigationCommand(MainCommand command);
// The key of the drivers of dialogs and pop-up menus that command stands for (kNavUp to
// kNavExit); none for the others, the navigation the router alone carries included.
std::optional<NavKey> navKey(MainCommand command);
