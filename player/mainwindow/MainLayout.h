// Where the main window's controls go, as a pure function of the client size, the skin's
// geometry keys, the display settings and the sizes of the controls and fonts. The window
// gathers the input, calls placeControls and moves its controls to the result; nothing here
// touches a widget, so every rule can be checked on numbers alone.
#pragma once

#include <functional>
#include <map>
#include <vector>

#include "platform/WinTypes.h"

struct LayoutInput {
    int clientWidth = 0;
    int clientHeight = 0;
    int borderWidth = 5;  // BW
    int borderHorz = 5;   // BH: gap between columns
    int borderVert = 5;   // BV: gap between the two panels
    int borderPanel = 5;  // BP: inset inside a panel
    int controlBoxWidth = 0;
    int controlBoxHeight = 0;
    int titleHeight = 0;        // line height of the column-title font + 4
    int rowHeight = 0;          // line height of the status font + 6
    int positionTextWidth = 0;  // "00:00  /  00:00" in the position label's font
    // The rows of the lists (the library's and the playlist's share one font) and the pixels
    // their frame takes above and below the rows together; a row height of 0 lets the lists
    // take all their room.
    int listRowHeight = 0;
    int listFrame = 0;
    SIZE logoBitmap;  // ButtonLogoOut.bmp
    double genreFraction = .25;
    double artistFraction = .25;
    double albumFraction = .25;
    bool hideGenre = false;
    // The control box's controls: their offset from the box's corner (skin keys <name>X/Y).
    std::map<UINT, POINT> boxOffsets;
    // Every control's own size before the layout (its window rectangle).
    std::map<UINT, SIZE> sizes;
};

struct Placement {
    RECT rect;            // the control itself
    int labelHeight = 0;  // height of its title above it; 0 without one
};

struct LayoutResult {
    int px = 0;
    int py = 0;
    int topHeight = 0;
    int libraryTop = 0;
    int libraryWidth = 0;
    int listHeight = 0;     // the library lists' height: all of listRoom
    int listRoom = 0;       // the height the library lists may take below their titles
    int listRowHeight = 0;  // as the input gave them
    int listFrame = 0;
    int statusTop = 0;
    double songsFraction = 0;  // what LibSongsWidth stores
    std::map<UINT, Placement> places;
    // The panels the background layers cover, in client coordinates.
    RECT playPanel;
    RECT libraryPanel;
    RECT albumPanel;
    RECT controlBox;
};

LayoutResult placeControls(const LayoutInput& in);

// What a layout must leave every panel so that the window can be used: the library lists shown
// (the genres unless hidden), each of at least kMinListRows whole rows, the playlist at least
// kMinPlaylistRows rows high and as wide as kMinPlaylistWidthRows rows are high, the album art,
// the status line and the position, and every background panel, of more than zero pixels.
inline constexpr int kMinListRows = 3;
inline constexpr int kMinPlaylistRows = 3;
inline constexpr int kMinPlaylistWidthRows = 5;
bool layoutFits(const LayoutInput& in, const LayoutResult& out);

// The largest factor, from wanted down in twentieths to smallest, at which the skin's layout
// fits the window (inputAt gives the layout's input at a factor); smallest when none does.
// The skin and its fonts grow with the factor, the window does not: a Text size or a TV size
// that the window cannot hold is drawn as large as it can.
double fittingScale(double wanted, double smallest,
                    const std::function<LayoutInput(double)>& inputAt);

// The mode a background bitmap is placed in (SkinLayer: 0 stretched, 1 nine-part frame,
// 2 copied once at the top-left corner, 3 tiled). mainType -1 takes backgroundType.
int mainLayerMode(int mainType, int backgroundType);
int panelLayerMode(int panelType);

// The layers of the window's background in drawing order; the window adds those whose bitmap
// exists.
struct LayerPlan {
    const char* bitmap;
    RECT rect;
    int mode;
};
std::vector<LayerPlan> backgroundLayers(const LayoutResult& layout, const RECT& windowInClient,
                                        int mainMode, int panelMode);
