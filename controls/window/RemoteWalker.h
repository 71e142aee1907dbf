// A part of a dialog that lays out the remote's walk through its own controls, where the order
// Tab follows (reading order) is not the one a person with a remote wants: the Remote settings
// page walks its function buttons down each column, Left and Right go across, and its text
// fields are no stops. DialogRemote asks the nearest walker among the focused control's
// parents before it moves the focus itself. The keyboard is not affected. User-interface thread.
#pragma once

#include "controls/window/NavKey.h"

class QWidget;

class RemoteWalker {
public:
    virtual ~RemoteWalker() = default;
    // The control the key takes the focus to from focused (a control inside the walker), or
    // null to leave the key to the dialog's own handling (off the walker's controls, past the
    // ends of its walk, or a key it does not take).
    virtual QWidget* remoteStep(QWidget* focused, NavKey key) = 0;
    // Whether Up and Down may stop on the control when the dialog's own walk reaches it;
    // otherwise they go on past it.
    virtual bool isRemoteStop(const QWidget* /*control*/) const { return true; }
};
