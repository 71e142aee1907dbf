// The remote's navigation keys for a pop-up menu that is open (the menu button's menu, a
// list's context menu): Up, Down, Left and Right move through it and its submenus, Select
// chooses, Exit and Menu close it. Pop-up menus run their own event loop, so the keys reach
// them as the keyboard's would. User-interface thread.
#pragma once

#include "controls/window/NavKey.h"

class PopupRemote {
public:
    // The keyboard's key (Qt's key code) that navKey stands for in a menu.
    static int keyFor(NavKey navKey);
    // Hands navKey to the open pop-up menu as the keyboard's key; false when no menu is open.
    static bool drive(NavKey navKey);
};
