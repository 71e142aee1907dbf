// The start of jukovant with its window: the Qt application and the main window, which runs
// until it is closed. The audio output is the setting AudioOutput (mpv's own choice when it
// is empty). Returns the exit status: 0 after the window closed (or a start-up that ended on
// a box), 1 when there is no display to show a window on.
#pragma once

#include <functional>
#include <string>
#include <vector>

#include "platform/CString.h"

// arguments are the program's (argv[0] first). startOver, when given, runs once the start is
// over (the audio engine has started), to give back what the start used and freed.
// applicationMade, when given, runs as soon as the Qt application stands, before the window
// is made.
int runWindowed(const std::vector<std::string>& arguments,
                std::function<void()> startOver = nullptr,
                const std::function<void()>& applicationMade = nullptr);

// TRUE when a window can be shown: a Qt platform was chosen, or a Wayland or X display is
// named and, for a local X display, its socket exists.
bool displayAvailable();
