// Sends each navigation command of the remote control to the one active window: the main
// window, the playlist dialog, the message box or the command menu. Each setter makes its
// window the active one and forgets the others; the windows that register themselves are
// modal, so a registration and its undoing bracket their modal loop. The router holds the
// windows without owning them. User-interface thread only.
#pragma once

#include "controls/window/NavTarget.h"
#include "controls/window/NavWindow.h"

class NavRouter {
public:
    enum Active { kNone, kMainWindow, kPlaylistDialog, kMessageBox, kCommandMenu };

    NavRouter() = default;

    void clear();
    void setMainWindow(NavWindow* window);
    void setPlaylistDialog(NavWindow* window);
    void setMessageBox(NavWindow* window);
    void setButtonMenu(NavWindow* window);
    // A message box closed: the window that was active when it opened is active again (the
    // main window when none was), so a box shown over the playlist dialog leaves the remote
    // driving that dialog, not the main window behind it.
    void messageBoxClosed(NavWindow* mainWindow);

    Active active() const { return active_; }
    NavWindow* activeWindow() const { return window_; }

    // The active window's target; an empty one when no window is active or it has none.
    NavTarget& currentTarget();

    void selectionMoved();
    void left();
    void right();
    void select();
    void menu();
    void deleteItem();
    void pageUp();
    void pageDown();
    void exit();

private:
    void set(Active active, NavWindow* window);

    Active active_ = kNone;
    NavWindow* window_ = nullptr;
    Active beforeBox_ = kNone;  // what was active when the message box opened
    NavWindow* windowBeforeBox_ = nullptr;
    NavTarget none_;
};
