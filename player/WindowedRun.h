// The start of jukovant with its window: the Qt application, the splash picture and, until
// the main window is part of the program, a box that says so. Returns the exit status: 0 when
// the box was closed, 1 when there is no display to show a window on.
#pragma once

#include <string>
#include <vector>

#include "platform/CString.h"

// arguments are the program's (argv[0] first).
int runWindowed(const std::vector<std::string>& arguments, const CString& dbLocation);

// TRUE when a window can be shown: a Qt platform was chosen, or a Wayland or X display is
// named and, for a local X display, its socket exists.
bool displayAvailable();
