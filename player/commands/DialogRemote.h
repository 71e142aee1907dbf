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
// first. Select and Exit are posted, so a dialog they open or close runs its loop outside the
// remote's handler. User-interface thread.
#pragma once

#include "player/commands/MainCommands.h"

class NavRouter;
class QWidget;

class DialogRemote {
public:
    // Drives dialog (or an open pop-up above it); false when command is no key of a dialog.
    static bool driveWindow(QWidget* dialog, MainCommand command);
    // Drives the active modal dialog when it is one the router does not drive and not a
    // library task's progress box; mainWindow's own modal loop does not count. False when
    // there is none or command is no key of a dialog: the caller goes on as before.
    static bool drive(MainCommand command, const NavRouter& router, const QWidget* mainWindow);
};
