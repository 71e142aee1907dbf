// A window that the remote control drives while it is the router's active window: the main
// window, the playlist dialog, the message box and the command menu. The router (NavRouter)
// sends each navigation command to the active window only; a command a window has no answer
// for keeps the default, which does nothing. User-interface thread only.
#pragma once

class NavTarget;

class NavWindow {
public:
    virtual ~NavWindow() = default;

    // The control that Up, Down and the alphabetic jumps move; null when there is none.
    virtual NavTarget* navTarget() = 0;

    virtual void navSelectionMoved() {}
    virtual void navLeft() {}
    virtual void navRight() {}
    virtual void navSelect() {}
    virtual void navMenu() {}
    virtual void navDelete() {}
    virtual void navPageUp() {}
    virtual void navPageDown() {}
    virtual void navExit() {}
};
