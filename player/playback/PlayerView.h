// The widgets of the main window that the play loop shows its state in: the status label,
// the position label and slider, the volume slider, the playlist list and its title, and
// the album-art view. The main window implements it over its skinned controls. Nothing here
// posts a notice back: a slider set through this view does not report a move.
// User-interface thread.
#pragma once

#include <vector>

#include "platform/CString.h"
#include "platform/WinTypes.h"

class PlayerView {
public:
    enum Align { kLeft = 0, kCentre = 1 };

    virtual ~PlayerView() = default;

    virtual void setStatusText(const CString& text) = 0;
    // lead and name as one status text, the name shortened in its middle so that the whole
    // fits the status line.
    virtual CString fitStatus(const CString& lead, const CString& name) const = 0;
    virtual void setPositionText(const CString& text, Align align) = 0;
    virtual int positionSlider() const = 0;
    virtual void setPositionSlider(int position) = 0;
    virtual void setPositionRange(int low, int high) = 0;
    virtual int volumeSlider() const = 0;
    // The slider keeps positions within 0..100.
    virtual void setVolumeSlider(int position) = 0;

    virtual int playlistRowCount() const = 0;
    // The row the user selected in the playlist; -1 for none.
    virtual int selectedPlaylistRow() const = 0;
    // Selects the row, scrolls it to the middle of the visible rows and redraws the list.
    virtual void selectPlaylistRow(int row) = 0;
    // Marks the row as the entry that plays (-1: none) and brings it into view when it is
    // out of sight; the selection stays where it is.
    virtual void markPlayingRow(int row) = 0;
    virtual void setPlaylistTitle(const CString& text) = 0;
    // Paints the window now, before the caller goes on.
    virtual void updateWindow() = 0;

    virtual void clearAlbumArt() = 0;
    virtual void loadAlbumArtFile(const CString& path) = 0;
    virtual void loadAlbumArtMemory(const std::vector<BYTE>& picture) = 0;
    virtual void paintAlbumArtBackground() = 0;
};
