// What the dialogs need of the main window while it exists: the titles font of the settings,
// the window rectangle of its last layout, the navigation router that the remote control
// drives, and the skin. The main window installs its link when it is constructed and removes it
// when it is destroyed; until then (start-up, tests, the window-less run) there is none and the
// dialogs use their built-in font and a 640 x 480 bound. User-interface thread only.
#pragma once

#include "platform/WinTypes.h"

class CWnd;
class Skin;

// How much larger than their own size the program's windows are drawn for the main window's
// TV size: while the main window is maximized or full screen and draws its skin larger, what
// a window takes from the skin (the settings' fonts, the skin's lengths and pictures) is drawn
// `skin` times larger, as in the main window, and what it draws in the desktop's font (dialogs'
// and menus' text, dialog units) `desktop` times larger, so that it is as large as the main
// window's column titles. Both are 1 for a normal window.
struct WindowScale {
    double skin = 1;
    double desktop = 1;
};

class MainWindowLink {
public:
    virtual ~MainWindowLink() = default;
    // The LOGFONT of the FontTitles setting, at the skin factor of windowScale().
    virtual LOGFONT fontTitles() = 0;
    // The main window's window rectangle as its last layout recorded it (0,0 to 640,480
    // before the first layout).
    virtual RECT lastLayoutRect() = 0;
    // A dialog that the remote control drives opened (it is the router's active window now)
    // or closed (the main window is active again).
    virtual void navWindowOpened(CWnd* window) = 0;
    virtual void navWindowClosed(CWnd* window) = 0;
    // The skin in force, which the dialogs draw with; null when the link has none.
    virtual Skin* skin() { return nullptr; }
    // The scale the other windows are drawn at now.
    virtual WindowScale windowScale() { return {}; }
};

// The installed link, or null when there is no main window.
MainWindowLink* mainWindowLink();
// The installed link's scale; 1 and 1 without a main window.
WindowScale currentWindowScale();
// Installs link (not owned); null removes it. Returns the previous link.
MainWindowLink* setMainWindowLink(MainWindowLink* link);
