// The remote's navigation keys for a pop-up menu that is open (the menu button's menu, a
// list's context menu): Up, Down, Left and Right move through it and its submenus, Select
// chooses, Exit and Menu close it. Pop-up menus run their own event loop, so the keys reach
// them as the keyboard's would. User-interface thread.
#pragma once

#include "player/commands/MainCommands.h"

class PopupRemote {
public:
    // The key a navigation command stands for in a menu; 0 for other commands.
    static int keyFor(MainCommand command);
    // Hands the command to the open pop-up menu as its key. False when no menu is open or
    // the command is no menu key (transport keys go on to the player).
    static bool drive(MainCommand command);
};
