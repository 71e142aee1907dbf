// The remote's navigation keys for a dialog the navigation router does not know (the settings
// sheet, the folder chooser, the colour and font pickers, the tag editor, export, About, the
// playlist-name box), given to it as the keyboard's keys would be:
//   Up, Down    the focus to the previous / next control; in a list, a tree or a slider they
//               move within it first, and on past its end. A combo box, a spin box and a list
//               marked as a choice (RemoteChoice) are passed as one control, so that a long
//               list of fonts or a setting that acts at once is not walked through
//   Left, Right within the focused control: a combo box's previous / next entry, a spin box's
//               value down / up, a choice list's row; a tree folds and opens, the sheet's
//               tabs turn
//   Select      presses the focused button, toggles the focused check box, opens the focused
//               combo box; elsewhere Enter, which presses the default button
//   Exit        Esc: the dialog is cancelled
// An open pop-up other than a menu (a combo box's list, the colour grid) takes the keys
// first; a part of the dialog that lays out its own walk (RemoteWalker) is asked next. Select and Exit are posted, so a dialog they open or close runs its loop outside the
// remote's handler. User-interface thread.
#pragma once

#include "controls/window/NavKey.h"

class QWidget;

class DialogRemote {
public:
    // Drives an open pop-up other than a menu, else dialog, the one the caller leaves to the
    // remote's keys (null when there is none). False when there is nothing to drive or key is
    // no key of a dialog (Menu): the caller goes on as before.
    static bool drive(QWidget* dialog, NavKey key);
};
