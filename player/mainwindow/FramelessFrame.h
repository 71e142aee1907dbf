// What a window manager's frame would do for the frameless main window: maximizing and
// restoring, full screen (F11) and back, resizing from the grip at the bottom right corner,
// dragging the borders between the library columns (the widths stored when the border is dropped),
// and the window's place and size kept in the settings from one run to the next. Where no window
// manager places a maximized or full-screen window (a bare X server), the frame sizes it to the
// screen itself. User-interface thread.
#pragma once

#include <functional>

#include "config/JVConfig.h"
#include "controls/widgets/CSkinDialog.h"
#include "controls/window/Skin.h"
#include "player/lists/LibraryLists.h"
#include "player/mainwindow/MainPlacement.h"
#include "player/mainwindow/MainWindowControls.h"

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
    bool fullScreen() const { return fullScreen_; }
    // Whether the window fills its screen, maximized or full screen.
    bool fillsScreen() const { return maximized_ || fullScreen_; }

    void OnButtonMaximize();
    // F11: the window covers the whole screen, or goes back to how it was before.
    void toggleFullScreen();
    // The TV scale the Display page's text size asks for at the window's state and height.
    double wantedScale() const;
    // The window's place and size (and whether it was maximized) as stored; a stored
    // rectangle without room reads as none (all zero).
    static void readWindowPos(BOOL& maximized, RECT& rect);
    // Whether the window was full screen when its place was last stored.
    static bool readFullScreen();
    void saveWindowPos();
    // Applies the stored place at the start: maximized, placed, or (a first start) in the
    // middle of the screen.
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
    // Shows the window in the state of the flags and, where nothing else does, sizes it to
    // the screen (or back to normalPlace_).
    void showState();
    void showButtons();

    CSkinDialog& window_;
    MainWindowControls& controls_;
    MainPlacement& placement_;
    Skin& skin_;
    JVConfig& settings_;
    LibraryListsHost& host_;
    std::function<void()> relayout_;
    bool fixedSize_ = false;
    bool maximized_ = false;
    bool fullScreen_ = false;
    // Where the window was before it filled the screen; empty when not known.
    QRect normalPlace_;
    int splitterDrag_ = 0;
    bool splitterActive_ = false;
    POINT dropPoint_{0, 0};
    QWidget* dragBar_ = nullptr;
};
