// The one-line hints the main window shows in its status line while the pointer rests on one
// of its buttons or sliders. Each control posts its own hint message (WM_APP+0x1F to +0x33);
// WM_APP+0x1E, posted when the pointer leaves, clears the hint.
#pragma once

#include "platform/CString.h"
#include "platform/WinTypes.h"

namespace HintTable {

// How many random songs the random button adds to an empty playlist.
inline constexpr int kRandomSongs = 100;

// The hint of a hint message; "" for the leave message and for numbers outside the table.
// The random button's hint depends on whether the playlist has entries; the logo's hint is
// the product's web address.
CString text(UINT message, bool playlistHasEntries, const CString& webAddress);

}  // namespace HintTable
