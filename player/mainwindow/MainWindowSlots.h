// The WindowCallbacks records of the main window: plain functions that reach the one main
// window (CPlayerDlg::mainWindow()) for the settings sheet, the list boxes and the dialogs,
// and do nothing while there is none. The main record and the four library lists' records
// (which refill their list and show a song's hint) are filled here.
#pragma once

#include "controls/window/WindowCallbacks.h"

void fillMainWindowCallbacks(WindowCallbacks& main, WindowCallbacks& genres,
                             WindowCallbacks& artists, WindowCallbacks& albums,
                             WindowCallbacks& songs);
