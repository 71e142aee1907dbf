/*
 * Keeps one active window with its kind and forwards remote commands to it, filtering some by
 * kind. The setters go through set(), which keeps the rule that a kind other than kNone comes with
 * a non-null window. A message box also saves what was active before it, and messageBoxClosed()
 * puts that back.
 */
#include "controls/window/NavRouter.h"

// Leaves the saved pair beforeBox_ and windowBeforeBox_ alone: set() passes through here while a
// box opens, and wiping them would lose the window to return to.
void NavRouter::clear() {
    active_ = kNone;
    window_ = nullptr;
}

void NavRouter::set(Active active, NavWindow* window) {
    clear();
    // A null window leaves the router at kNone. The commands that test active_ rely on this when
    // they use window_ without a null check.
    if (!window)
        return;
    active_ = active;
    window_ = window;
}

void NavRouter::setMainWindow(NavWindow* window) {
    set(kMainWindow, window);
}

void NavRouter::setPlaylistDialog(NavWindow* window) {
    set(kPlaylistDialog, window);
}

void NavRouter::setMessageBox(NavWindow* window) {
    // A second box opened over a first keeps the saved window; saving again would record the first
    // box as the one to return to.
    if (active_ != kMessageBox) {
        beforeBox_ = active_;
        windowBeforeBox_ = window_;
    }
    set(kMessageBox, window);
}

void NavRouter::messageBoxClosed(NavWindow* mainWindow) {
    // If another window has registered since the box opened, it stays active.
    if (active_ != kMessageBox)
        return;
    if (windowBeforeBox_ && beforeBox_ != kNone)
        set(beforeBox_, windowBeforeBox_);
    else
        set(kMainWindow, mainWindow);
    beforeBox_ = kNone;
    windowBeforeBox_ = nullptr;
}

void NavRouter::setButtonMenu(NavWindow* window) {
    set(kCommandMenu, window);
}

NavTarget& NavRouter::currentTarget() {
    NavTarget* target = window_ ? window_->navTarget() : nullptr;
    if (target)
        return *target;
    // The caller gets a changeable reference to this shared object, so it is emptied before each
    // use in case an earlier caller set a control in it.
    none_.clear();
    return none_;
}

// Which window answers what is the windows' own business (NavWindow); the router only keeps
// commands away from windows that must not see them.
void NavRouter::selectionMoved() {
    if (active_ == kMainWindow || active_ == kPlaylistDialog)
        window_->navSelectionMoved();
}

void NavRouter::left() {
    if (window_)
        window_->navLeft();
}

void NavRouter::right() {
    if (window_)
        window_->navRight();
}

void NavRouter::select() {
    if (window_)
        window_->navSelect();
}

void NavRouter::menu() {
    if (active_ == kMainWindow || active_ == kCommandMenu)
        window_->navMenu();
}

void NavRouter::deleteItem() {
    if (active_ == kMainWindow)
        window_->navDelete();
}

void NavRouter::pageUp() {
    if (active_ == kMainWindow || active_ == kPlaylistDialog)
        window_->navPageUp();
}

void NavRouter::pageDown() {
    if (active_ == kMainWindow || active_ == kPlaylistDialog)
        window_->navPageDown();
}

void NavRouter::exit() {
    if (window_)
        window_->navExit();
}
