// Makes a dialog work from the keyboard alone, the same way for every dialog: Tab and
// Shift+Tab walk its controls in reading order (top to bottom, left to right by where they
// stand on the screen, not by the order they were made in), round from the last to the first,
// passing disabled controls and the unchecked ones of a group of radio buttons; the focused
// control wears a FocusFrame. Space,
// Enter (the default button) and Esc (cancel) are the dialog's own. Each Tab reads the order
// afresh, so controls made, shown or hidden while the dialog is open (a sheet's page made on
// its first showing, a group a page shows for one choice) join or leave the walk at once; Qt's
// own tab chain follows once the dialog is back in its event loop. User-interface thread only.
#pragma once

#include <QObject>
#include <vector>

class FocusFrame;
class QWidget;

class KeyboardDialog : public QObject {
public:
    // Fits dialog out (once; a second call gives the same object). The dialog owns it.
    static KeyboardDialog* attach(QWidget* dialog);
    // The object attached to dialog; null when there is none.
    static KeyboardDialog* of(const QWidget* dialog);

    // The controls of dialog that Tab stops at, in reading order: shown (to the dialog),
    // taking the focus by Tab, and not a part of a compound control (a spin box's field).
    static std::vector<QWidget*> readingOrder(QWidget* dialog);
    // Chains the controls' tab order in reading order.
    static void orderTabs(QWidget* dialog);

    // Chains the tab order and moves the frame now, rather than at the next turn of the loop.
    void refresh();
    FocusFrame* frame() const { return frame_; }
    // Whether Tab stops at the control now: shown, enabled, and not an unchecked radio
    // button of a group that has a checked one.
    static bool takesTab(const QWidget* stop);

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    explicit KeyboardDialog(QWidget* dialog);
    // The focus to the next (previous) stop that takes it; false when there is none.
    bool step(bool forward);
    // Watches widget and everything inside it: the Tab keys, and the widgets made, shown or
    // hidden there later.
    void watch(QWidget* widget);
    // A refresh once the events waiting now have been handled; several asks make one.
    void refreshSoon();

    QWidget* dialog_;
    FocusFrame* frame_;
    bool refreshPending_ = false;
};
