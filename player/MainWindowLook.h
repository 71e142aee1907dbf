// Dresses the main window's controls in the skin and the display settings: the fonts, the
// colours and 3-D edges, the buttons' and sliders' pictures, the lists' scroll bars, and the
// hover notices the buttons post to the window. Runs when the skin or the settings change,
// never on a resize. User-interface thread.
#pragma once

#include "config/JVConfig.h"
#include "controls/window/Skin.h"
#include "player/MainWindowControls.h"

class CWnd;

class MainWindowLook {
public:
    // All outlive the look; hovers are posted to window.
    MainWindowLook(MainWindowControls& controls, Skin& skin, JVConfig& settings, CWnd& window);

    void applyFonts();
    // Colours, edges and pictures; panelKey is the skin's transparent colour of the panels.
    void applyColours(COLORREF panelKey);
    void applyScrollPictures();

private:
    void applyButtonPictures(COLORREF panelKey);
    void applyHoverNotices();

    MainWindowControls& controls_;
    Skin& skin_;
    JVConfig& settings_;
    CWnd& window_;
};
