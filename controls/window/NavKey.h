// The remote's navigation keys as the drivers of dialogs and pop-up menus take them
// (DialogRemote, PopupRemote). The player decides which of its commands stand for which key;
// the keys the router alone carries (Delete, Page Up and Down, the alphabetic jumps) are none
// of these.
#pragma once

enum class NavKey { kUp, kDown, kLeft, kRight, kSelect, kMenu, kExit };
