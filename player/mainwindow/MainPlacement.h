// Places the main window's controls for the size of its client area: gathers what the layout
// needs (the skin's geometry, the display settings, the fonts, the column widths the user
// dragged), moves the controls to the result and composes the skinned background behind them.
// It reads no file and writes no setting: the skin's pictures are the Skin's, and the column
// widths are read when the skin is applied and after a drop. The skin's lengths, fonts and
// pictures are taken at the window's TV scale. User-interface thread.
#pragma once

#include "config/JVConfig.h"
#include "controls/widgets/CSkinDialog.h"
#include "controls/window/Skin.h"
#include "player/mainwindow/MainLayout.h"
#include "player/mainwindow/MainWindowControls.h"
#include "player/mainwindow/TvScale.h"

class MainPlacement {
public:
    // All outlive the placement; window is the dialog whose client area holds the controls.
    MainPlacement(MainWindowControls& controls, Skin& skin, JVConfig& settings, CSkinDialog& window,
                  const TvScale& scale);

    // The column widths the user chose, from the settings; a share out of range reads as its
    // default.
    void readColumnFractions();
    // Moves every control and takes the skin's layers for the layout; with compose, also
    // composes the background and hands it to the controls drawn over it.
    void place(bool compose = true);
    // The largest factor up to wanted at which the skin's layout fits the window's client
    // area (layoutFits), in twentieths; TvScale::kSmallest when none does.
    double fittingScale(double wanted);
    // The places as the last place() left them (the search row moves the columns).
    LayoutResult& layout() { return layout_; }
    const LayoutResult& layout() const { return layout_; }
    // Where the lists went, in window coordinates, logged: for a person reading the log and
    // for scripts that drive the window from outside.
    void logPlaces() const;

private:
    // What the layout takes at a factor. At the window's own factor the controls' sizes are
    // their own; at another the picture buttons' are their pictures' at that factor.
    LayoutInput inputAt(double factor);
    // The shares the layout takes: those read, or the defaults, all three, when the columns
    // shown would leave the songs no room (logged once a run).
    void sharesInUse(bool hideGenre, double (&shares)[3]) const;
    // The skin's layers for the layout; with compose, drawn into the window's background.
    void composeLayers(bool compose);
    // The skin's see-through colours of the panels and of the window.
    COLORREF panelKey();
    COLORREF mainKey();

    MainWindowControls& controls_;
    Skin& skin_;
    JVConfig& settings_;
    CSkinDialog& window_;
    const TvScale& scale_;
    LayoutResult layout_;
    double fractions_[3] = {.25, .25, .25};
};
