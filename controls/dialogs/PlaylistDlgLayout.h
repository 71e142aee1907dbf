// Where the playlist editor's controls go, as a pure function of the client size, the skin's
// borders and the sizes of the controls, so that the layout and the divider's rules can be
// checked without a window. Rectangles are Windows-style: right and bottom lie just outside.
#pragma once

#include "platform/CString.h"
#include "platform/WinTypes.h"

struct PlaylistLayoutInput {
    int clientWidth = 0;
    int clientHeight = 0;
    BOOL editMode = 1;
    int borderWidth = 0;
    int borderHorz = 0;
    int borderVert = 0;
    int borderPanel = 5;
    SIZE button{0, 0};     // every text button is the Load button's size
    int statusHeight = 0;  // the status label keeps its own height
    SIZE titleText{0, 0};  // extent of the title label's text
    SIZE exitButton{0, 0};
    int headerTextHeight = 0;  // extent height of "Playlists" in the header font
    int namesWidthPct = 25;
    // The width the names list needs to show every name whole; the column widens to it, up
    // to two thirds of the content's width. 0: the share alone.
    int namesNeeded = 0;
};

struct PlaylistLayout {
    // In the order Load, close, Rename, Delete, Up, Down, Save.
    RECT buttons[7];
    RECT status;
    RECT title;
    RECT exitButton;
    RECT namesHeader;
    RECT songsHeader;
    RECT namesList;
    RECT songsList;
    RECT dividerRect;
    RECT namesColumn;
    // The chooser's panel picture; empty in the editor.
    RECT panel;
    int divider = 0;
    int minNamesWidth = 0;
    int maxNamesWidth = 0;
};

PlaylistLayout layoutPlaylistDialog(const PlaylistLayoutInput& in);

// The share of the names column that a divider dropped at client x stores: x measured from the
// names list's left edge, against the client width less 20, truncated to whole percent. A
// drop left of the list stores 0; a client too narrow to measure keeps `previous`.
DWORD dividerPercent(int x, int namesListLeft, int clientWidth, DWORD previous);

// The header of the songs column: "Songs" for an empty playlist, else the count and the
// total play time of the lengths, which are milliseconds.
CString songsHeaderText(const int* lengths, int count);
