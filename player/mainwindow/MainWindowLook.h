// Dresses the main window's controls in the skin and the display settings: the fonts, the
// colours and 3-D edges, the buttons' and sliders' pictures, the lists' scroll bars, and the
// hover notices the buttons post to the window. Fonts and pictures are drawn at the window's
// TV scale. Runs when the skin, the settings or the scale change, never on a plain resize.
// User-interface thread.
#pragma once

#include "config/JVConfig.h"
#include "controls/window/Skin.h"
#include "player/mainwindow/MainWindowControls.h"
#include "player/mainwindow/TvScale.h"

class CWnd;

class MainWindowLook {
public:
    // All outlive the look; hovers are posted to window.
    MainWindowLook(MainWindowControls& controls, Skin& skin, JVConfig& settings, CWnd& window,
                   const TvScale& scale);

    // Fonts, colours and pictures: everything below.
    void apply(COLORREF panelKey);
    void applyFonts();
    // Colours, edges and pictures; panelKey is the skin's transparent colour of the panels.
    void applyColours(COLORREF panelKey);
    void applyScrollPictures();

    // A font of the settings at the window's scale.
    LOGFONT scaledFont(const LOGFONT* font) const;
    // A picture of the skin at the window's scale, keyed by the panels' and the window's key.
    const QImage& picture(const char* name, COLORREF panelKey);

private:
    void applyButtonPictures(COLORREF panelKey);
    void applyHoverNotices();

    MainWindowControls& controls_;
    Skin& skin_;
    JVConfig& settings_;
    CWnd& window_;
    const TvScale& scale_;
};
