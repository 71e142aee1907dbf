// One page of the settings sheet as the sheet drives it. The page object lives as long as the
// sheet (it holds its values for the whole run); its window is made the first time the page
// is shown during one showing of the sheet and is destroyed with the sheet's window. Only
// pages whose window was made during a showing hear OK, Apply or Cancel of that showing.
// User-interface thread only.
#pragma once

#include <QString>

#include <functional>

class QWidget;

class SheetPage {
public:
    virtual ~SheetPage() = default;

    // The tab's text ("General", "Display", "Remote").
    virtual QString pageTitle() const = 0;
    // Makes the page's window as a child of parent, shows the page's values in it and returns
    // it; the sheet owns the window from then on.
    virtual QWidget* createWindow(QWidget* parent) = 0;
    // The sheet is closing: the page's window is about to be destroyed; forget it.
    virtual void windowDestroyed() = 0;

    // The page becomes the shown one / is left for another. Returning false from
    // onKillActive keeps the page shown (its values failed a check and it said why).
    virtual void onSetActive() {}
    virtual bool onKillActive() { return true; }
    // Apply, and OK (which reaches every created page as Apply): stores the page's values.
    // False keeps the sheet open.
    virtual bool onApply() = 0;
    // Cancel or the window's close button.
    virtual void onCancel() {}

    // Set by the sheet: the page calls it when the user changed something, which enables the
    // sheet's Apply button.
    std::function<void()> modified;
};
