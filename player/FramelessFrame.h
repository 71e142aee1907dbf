// What a window manager's frame would do for the frameless main window: maximizing and
// restoring, resizing from the grip at the bottom right corner, dragging the borders between
// the library columns (the widths stored when the border is dropped), and the window's place
// and size kept in the settings from one run to the next. User-interface thread.
#pragma once

#include <functional>

#include "config/JVConfig.h"
#include "controls/widgets/CSkinDialog.h"
#include "controls/window/Skin.h"
#include "player/LibraryLists.h"
#include "player/MainPlacement.h"
#include "player/MainWindowControls.h"

class FramelessFrame {
public:
    // All outlive the frame; relayout lays the window out again after a column drop.
    FramelessFrame(CSkinDialog& window, MainWindowControls& controls, MainPlacement& placement,
                   Skin& skin, JVConfig& settings, LibraryListsHost& host,
                   std::function<void()> relayout);

    // Whether the skin fixes the window's size (a skin drawn on one picture).
    bool resizable() const { return !fixedSize_; }
    void setFixedSize(bool fixed) { fixedSize_ = fixed; }
    bool maximized() const { return maximized_; }

    void OnButtonMaximize();
    // The window's place and size (and whether it was maximized) as stored; a stored
    // rectangle without room reads as none (all zero).
    static void readWindowPos(BOOL& maximized, RECT& rect);
    void saveWindowPos();
    // Applies the stored place at the start: maximized, placed, or where the window is.
    void restoreWindowPos();

    // The strips between the column titles that drag a column border, client coordinates.
    void columnGaps(RECT (&gaps)[3]) const;
    // A mouse event on the client area; true when the frame took it.
    bool clientMouse(QEvent* event);
    // A press at a client point: resizes the window from the grip or starts a splitter drag
    // (true); elsewhere false, and the skinned dialog moves the window.
    bool clientPressed(const QPoint& client);
    void splitterMoved(int x);
    void splitterDropped();
    // The border being dragged (1 to 3), 0 when none.
    int splitterDragged() const { return splitterActive_ ? splitterDrag_ : 0; }

private:
    void columnRects(RECT (&columns)[4]) const;

    CSkinDialog& window_;
    MainWindowControls& controls_;
    MainPlacement& placement_;
    Skin& skin_;
    JVConfig& settings_;
    LibraryListsHost& host_;
    std::function<void()> relayout_;
    bool fixedSize_ = false;
    bool maximized_ = false;
    int splitterDrag_ = 0;
    bool splitterActive_ = false;
    POINT dropPoint_{0, 0};
    QWidget* dragBar_ = nullptr;
};
