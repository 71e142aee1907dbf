/*
 * Computes the playlist dialog's rectangles by narrowing one content rectangle, then placing the
 * button row at its bottom, the status line above that, the headers at its top and the two lists
 * in what remains. The divider splits headers and lists alike. dividerPercent turns a dropped
 * divider into a share, and songsHeaderText words the header over the songs; neither depends on an
 * earlier call.
 */
#include "controls/dialogs/PlaylistDlgLayout.h"

#include <algorithm>
#include <cstdint>

namespace {

RECT rect(int left, int top, int right, int bottom) {
    RECT r;
    r.left = left;
    r.top = top;
    r.right = right;
    r.bottom = bottom;
    return r;
}

RECT unite(const RECT& a, const RECT& b) {
    return rect(std::min(a.left, b.left), std::min(a.top, b.top), std::max(a.right, b.right),
                std::max(a.bottom, b.bottom));
}

}  // namespace

PlaylistLayout layoutPlaylistDialog(const PlaylistLayoutInput& in) {
    PlaylistLayout out{};
    RECT c = rect(0, 0, in.clientWidth, in.clientHeight);
    out.exitButton = rect(in.clientWidth - in.exitButton.cx - in.borderWidth, in.borderWidth,
                          in.clientWidth - in.borderWidth, in.borderWidth + in.exitButton.cy);
    RECT title = rect(0, 0, in.titleText.cx + 4, in.titleText.cy + 2);
    // The editor takes the full client width and leaves panel at zero. Otherwise the content is
    // inset twice: by borderWidth for the panel, then by borderPanel inside it.
    if (in.editMode) {
        c.top += in.borderVert;
    } else {
        c = rect(c.left + in.borderWidth, c.top + in.borderWidth, c.right - in.borderWidth,
                 c.bottom - in.borderWidth);
        const int dx = in.clientWidth / 2 - (title.right - title.left) / 2;
        const int dy = in.borderPanel;
        title = rect(title.left + dx, title.top + dy, title.right + dx, title.bottom + dy);
        c.top = title.bottom + in.borderVert;
        out.panel = c;
        c = rect(c.left + in.borderPanel, c.top + in.borderPanel, c.right - in.borderPanel,
                 c.bottom - in.borderPanel);
    }
    out.title = title;

    const int w = in.button.cx;
    const int h = in.button.cy;
    const int buttonTop = c.bottom - h;
    for (int i = 0; i < 7; ++i) {
        const int x = c.left + i * (w + in.borderHorz);
        out.buttons[i] = rect(x, buttonTop, x + w, buttonTop + h);
    }
    const int width = c.right - c.left;
    // The names column is never limited below the width of two buttons and their gap.
    out.minNamesWidth = 2 * w + in.borderHorz;
    out.maxNamesWidth = width - 50;

    const int statusBottom = buttonTop - in.borderVert;
    out.status = rect(c.left, statusBottom - in.statusHeight, c.right, statusBottom);

    const int headerBottom = c.top + in.headerTextHeight + 4;
    // The share is taken of the content width and used as an x coordinate as it stands; the
    // column's limits then count from the content's left edge.
    int divider = static_cast<int>(width * static_cast<int>(in.namesWidthPct) * 0.01);
    // The upper limit goes first so that the lower one wins where they conflict. With c.left 10,
    // width 600, a share of 25, buttons 60 wide and a gap of 5, the divider starts at 150, which
    // is 140 from the left, between 125 and 550, and stays. If the names need 500, the next step
    // allows 400 and moves it to 410.
    divider = std::min(divider - c.left, out.maxNamesWidth) + c.left;
    divider = std::max(divider - c.left, out.minNamesWidth) + c.left;
    // Names that fit the dialog are not cut: the column takes what they need, while the songs
    // keep at least a third of the width.
    divider = std::max(divider, c.left + std::min(in.namesNeeded, width * 2 / 3));
    out.divider = divider;

    out.namesHeader = rect(c.left, c.top, divider, headerBottom);
    out.songsHeader = rect(divider + in.borderHorz, c.top, c.right, headerBottom);
    const int listBottom = out.status.top - in.borderVert;
    out.namesList = rect(c.left, headerBottom, divider, listBottom);
    out.songsList = rect(divider + in.borderHorz, headerBottom, c.right, listBottom);
    out.dividerRect = rect(divider, c.top, divider + in.borderHorz, headerBottom + 20);
    out.namesColumn = unite(out.namesHeader, out.namesList);
    return out;
}

// A drop at 200 with the list at 10 and a client width of 620 gives 190 / 600, stored as 31. A
// drop far to the right can exceed 100; layoutPlaylistDialog limits such a share by maxNamesWidth.
DWORD dividerPercent(int x, int namesListLeft, int clientWidth, DWORD previous) {
    const int measure = clientWidth - 20;
    if (measure <= 0)
        return previous;
    const int raw = x - namesListLeft;
    if (raw <= 0)
        return 0;
    return static_cast<DWORD>(static_cast<double>(raw) / measure * 100);
}

CString songsHeaderText(const int* lengths, int count) {
    if (count <= 0)
        return "Songs";
    // Lengths are milliseconds, however short the song; negative ones are unknown.
    int64_t milliseconds = 0;
    // The sum is divided once at the end, so two songs of 1500 ms make 3 seconds, not 2. It is 64
    // bits wide because many int lengths can overflow an int. Hours do not wrap at 24.
    for (int i = 0; i < count; ++i)
        milliseconds += std::max(lengths[i], 0);
    const int64_t seconds = milliseconds / 1000;
    CString text;
    text.Format("Songs: %d, duration: %02d:%02d:%02d", count, static_cast<int>(seconds / 3600),
                static_cast<int>(seconds / 60 % 60), static_cast<int>(seconds % 60));
    return text;
}
