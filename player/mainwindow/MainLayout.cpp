/*
 * Computes where the main window's controls and panels go, as plain arithmetic from a LayoutInput
 * to a LayoutResult. placeControls sets the title row, then the control box, playlist and album
 * art below it, then the status line from the bottom edge, and gives the library lists the room
 * between. fittingScale repeats this at smaller scales until layoutFits accepts the result. The
 * layer functions choose drawing modes and pair the background bitmaps with the panels found here.
 */
#include "player/mainwindow/MainLayout.h"

#include <algorithm>
#include <cmath>

#include "player/mainwindow/MainControls.h"

namespace {

SIZE sizeOf(const LayoutInput& in, UINT id) {
    const auto found = in.sizes.find(id);
    // A control without a recorded size counts as 0 by 0: it gets an empty rectangle and adds
    // nothing to the row height.
    return found == in.sizes.end() ? SIZE{} : found->second;
}

RECT rectAt(int x, int y, int width, int height) {
    return RECT{x, y, x + width, y + height};
}

void put(LayoutResult& out, UINT id, int x, int y, int width, int height, int labelHeight = 0) {
    // y is the top of the title and height that of the content below it. With y 100, a title of 20
    // and a height of 300, the rectangle runs from 120 to 420.
    out.places[id] = Placement{rectAt(x, y + labelHeight, width, height), labelHeight};
}

void put(LayoutResult& out, const LayoutInput& in, UINT id, int x, int y) {
    const SIZE size = sizeOf(in, id);
    put(out, id, x, y, size.cx, size.cy);
}

}  // namespace

LayoutResult placeControls(const LayoutInput& in) {
    LayoutResult out;
    const int bw = in.borderWidth;
    const int bh = in.borderHorz;
    const int bp = in.borderPanel;
    const int width = in.clientWidth;
    out.px = bw + bp;

    // Title row: the menu at the left, the logo centred by its bitmap, the window buttons
    // from the right; the row is as high as the tallest of them.
    int topH = std::max(0, static_cast<int>(sizeOf(in, ctl::kMenuButton).cy) + bw);
    put(out, in, ctl::kMenuButton, bw, bw);
    put(out, in, ctl::kLogoButton, width / 2 - in.logoBitmap.cx / 2, bw);
    topH = std::max(topH, static_cast<int>(in.logoBitmap.cy) + bw);
    const SIZE exitSize = sizeOf(in, ctl::kExitButton);
    const SIZE maxSize = sizeOf(in, ctl::kMaximizeButton);
    const SIZE minSize = sizeOf(in, ctl::kMinimizeButton);
    // Worked from the right edge with 2 pixels between buttons: at width 1000, border 4 and
    // buttons 20 wide, they start at 976, 954 and 932.
    const int exitX = width - exitSize.cx - bw;
    const int maxX = exitX - maxSize.cx - 2;
    const int minX = maxX - minSize.cx - 2;
    put(out, in, ctl::kExitButton, exitX, bw);
    put(out, in, ctl::kMaximizeButton, maxX, bw);
    put(out, in, ctl::kRestoreButton, maxX, bw);
    put(out, in, ctl::kMinimizeButton, minX, bw);
    for (const SIZE size : {exitSize, maxSize, minSize})
        topH = std::max(topH, static_cast<int>(size.cy) + bw);
    out.topHeight = topH;
    out.py = topH + bp;
    const int px = out.px;
    const int py = out.py;
    const int cbw = in.controlBoxWidth;
    const int cbh = in.controlBoxHeight;
    out.controlBox = rectAt(px, py, cbw, cbh);

    // The offsets count from the control box's corner, so these controls move along with it.
    for (const auto& [id, offset] : in.boxOffsets) put(out, in, id, px + offset.x, py + offset.y);

    const int artX = width - bp - bw - cbh;
    put(out, ctl::kAlbumArt, artX, py, cbh, cbh);
    // The playlist takes the width left between control box and art. With bp 5, bh 10 and the art
    // at 790, it ends at 770; its panel reaches 775, the gap 785, and the album panel's border
    // fills the last 5.
    const int playlistX = px + cbw + bh;
    put(out, ctl::kPlaylistList, playlistX, py, artX - 2 * bp - playlistX - bh,
        cbh - in.titleHeight, in.titleHeight);

    const int statusY = in.clientHeight - in.rowHeight - bp - bw;
    out.statusTop = statusY;
    put(out, ctl::kPositionLabel, px, statusY, in.positionTextWidth, in.rowHeight);
    put(out, ctl::kStatusLabel, px + in.positionTextWidth + bh, statusY,
        width - in.positionTextWidth - 2 * px - bh, in.rowHeight);

    // The two panel borders and the gap between the panels make up this distance: the upper panel
    // ends bp below the control box, and the library panel starts bp above libY.
    const int libY = py + cbh + 2 * bp + in.borderVert;
    out.libraryTop = libY;
    out.libraryWidth = width - 3 * bh - 2 * px;
    // The lists take all the room down to the status line; their rows share it out
    // (CSkinListBox::setRowsFillHeight).
    out.listRoom = statusY - libY - in.titleHeight - in.borderVert;
    out.listHeight = out.listRoom;
    out.listRowHeight = in.listRowHeight;
    out.listFrame = in.listFrame;
    const double genreFraction = in.hideGenre ? 0 : in.genreFraction;
    const int libW = out.libraryWidth;
    int x = px;
    // The cast cuts off fractions of a pixel: 0.25 of 950 gives 237. The song list is sized from
    // the remaining width below, so it picks up what is lost here.
    const int genreW = static_cast<int>(libW * genreFraction);
    put(out, ctl::kGenreList, x, libY, genreW, out.listHeight, in.titleHeight);
    // With genres hidden, their list keeps a place of zero width and x stays put, so the artist
    // list starts at the left margin.
    if (!in.hideGenre)
        x += genreW + bh;
    const int artistW = static_cast<int>(libW * in.artistFraction);
    put(out, ctl::kArtistList, x, libY, artistW, out.listHeight, in.titleHeight);
    x += artistW + bh;
    const int albumW = static_cast<int>(libW * in.albumFraction);
    put(out, ctl::kAlbumList, x, libY, albumW, out.listHeight, in.titleHeight);
    x += albumW + bh;
    put(out, ctl::kSongList, x, libY, width - x - bp - bw, out.listHeight, in.titleHeight);
    const SIZE editSize = sizeOf(in, ctl::kSearchEdit);
    put(out, ctl::kSearchEdit, px, libY, editSize.cx, editSize.cy);
    out.songsFraction = 1 - (in.albumFraction + in.artistFraction + genreFraction);

    // Read back from the placed playlist, so the panels must come after it. The play panel follows
    // the playlist's right edge, and the album panel starts bh further on.
    const RECT playlist = out.places[ctl::kPlaylistList].rect;
    out.playPanel = RECT{bw, topH, playlist.right + bp, py + cbh + bp};
    out.libraryPanel = RECT{bw, libY - bp, width - bw, statusY + in.rowHeight + bp};
    out.albumPanel = RECT{out.playPanel.right + bh, topH, width - bw, out.playPanel.bottom};
    return out;
}

namespace {

bool positive(const RECT& r) {
    return r.right > r.left && r.bottom > r.top;
}

}  // namespace

bool layoutFits(const LayoutInput& in, const LayoutResult& out) {
    auto place = [&out](UINT id) {
        const auto found = out.places.find(id);
        // A control that was never placed reads as an empty rectangle and so fails the checks
        // below.
        return found == out.places.end() ? RECT{} : found->second.rect;
    };
    const int row = std::max(0, in.listRowHeight);
    auto showsRows = [&](const RECT& r, int rows) {
        // The frame counts on top of the rows: a frame of 2 and five rows of 20 need 102 pixels.
        return positive(r) && r.bottom - r.top >= in.listFrame + rows * row;
    };
    for (UINT id : {ctl::kGenreList, ctl::kArtistList, ctl::kAlbumList, ctl::kSongList}) {
        // A hidden genre list has zero width and would make every layout fail.
        if (id == ctl::kGenreList && in.hideGenre)
            continue;
        if (!showsRows(place(id), kMinListRows))
            return false;
    }
    const RECT playlist = place(ctl::kPlaylistList);
    // The least width is given in row heights too, so it grows with the scale as the rows do.
    if (!showsRows(playlist, kMinPlaylistRows) ||
        playlist.right - playlist.left < kMinPlaylistWidthRows * row)
        return false;
    for (UINT id : {ctl::kAlbumArt, ctl::kStatusLabel, ctl::kPositionLabel})
        if (!positive(place(id)))
            return false;
    for (const RECT& panel : {out.playPanel, out.libraryPanel, out.albumPanel, out.controlBox})
        if (!positive(panel))
            return false;
    return true;
}

double fittingScale(double wanted, double smallest,
                    const std::function<LayoutInput(double)>& inputAt) {
    double factor = wanted;
    while (factor > smallest) {
        const LayoutInput in = inputAt(factor);
        if (layoutFits(in, placeControls(in)))
            return factor;
        // The next twentieth below.
        const int twentieths = static_cast<int>(std::ceil(factor * 20 - 1e-9)) - 1;
        // From 1.33 the next try is 1.30, then 1.25. The small subtraction before rounding up
        // absorbs floating-point error; without it, 1.30 * 20 could round up to 27 and give 1.30
        // again without end.
        factor = twentieths / 20.0;
    }
    // Returned without a fit check, and also when wanted is not above smallest.
    return smallest;
}

int mainLayerMode(int mainType, int backgroundType) {
    // Only -1 defers to the background type: -1 with 2 gives 2, while 0 with 2 gives 0.
    const int type = mainType == -1 ? backgroundType : mainType;
    return type >= 1 && type <= 3 ? type : 0;
}

int panelLayerMode(int panelType) {
    // Type 2 is not accepted for panels and gives 0, unlike in mainLayerMode.
    return panelType == 1 || panelType == 3 ? panelType : 0;
}

std::vector<LayerPlan> backgroundLayers(const LayoutResult& layout, const RECT& windowInClient,
                                        int mainMode, int panelMode) {
    RECT main = windowInClient;
    // All four edges move by the same 3 pixels, so the layer is shifted right and down and keeps
    // its size.
    main.left += 3;
    main.right += 3;
    main.top += 3;
    main.bottom += 3;
    // The three panel layers share panelMode; the control box has mode 2 whatever modes are passed
    // in.
    return {
        {"BackgroundMain.bmp", main, mainMode},
        {"BackgroundPlaylist.bmp", layout.playPanel, panelMode},
        {"BackgroundLibrary.bmp", layout.libraryPanel, panelMode},
        {"BackgroundAlbumArt.bmp", layout.albumPanel, panelMode},
        {"ButtonBackground.bmp", layout.controlBox, 2},
    };
}
