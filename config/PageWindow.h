// The window of a settings page while it is open. A page object is the store of its values
// for the whole run; its window exists only while the settings sheet is shown. The page tells
// the window to show its values after it has read or restored them, and asks it for the
// user's edits before it stores them. A page without a window stores its values as they are.
#pragma once

class PageWindow {
public:
    virtual ~PageWindow() = default;
    // Shows the page's values in the controls (and the lists the page holds).
    virtual void valuesToControls() = 0;
    // Copies what the controls show into the page's values.
    virtual void controlsToValues() = 0;
};
