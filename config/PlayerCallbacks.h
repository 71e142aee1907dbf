// The record of 16 plain function pointers through which windows reach the main window's
// services. The main window fills it; the settings sheet, the list boxes and the playlist
// editor keep a pointer to it and call its slots on the user-interface thread only. An empty
// slot is null, and every caller tests a slot before calling it. Slots 10 and 12 hand out
// objects of the layers above this one, so they are declared there, in WindowCallbacks, which
// extends this record.
#pragma once

#include "platform/CString.h"
#include "platform/WinTypes.h"

class JVConfig;

// A window whose list boxes move its selection when the mouse wheel turns over them: the main
// window, the playlist editor.
class WheelListener {
public:
    virtual void wheelMoved() = 0;

protected:
    ~WheelListener() = default;
};

struct PlayerCallbacks {
    void (*redraw)() = nullptr;                         // 0: lay out and redraw from the skin
    CString* (*getDbLocation)(CString* out) = nullptr;  // 1: the data folder in force
    void (*reinit)() = nullptr;                         // 2: re-initialise the main window
    CString* (*getStatistics)(CString* out) = nullptr;  // 3
    void (*setStatus)(CString text) = nullptr;          // 4
    void (*showMessage)(CString text) = nullptr;        // 5
    void (*updateWindow)() = nullptr;                   // 6
    void (*setDbLocation)(CString folder) = nullptr;    // 7: the music library's data folder
    void (*setInputFlag)(int flag) = nullptr;           // 8
    JVConfig* (*getSettings)() = nullptr;               // 9
    // 10: the music library, in WindowCallbacks
    WheelListener* (*getMainWindow)() = nullptr;  // 11
    // 12: the window that owns a list box, in WindowCallbacks
    WheelListener* (*getPlaylistEditor)() = nullptr;               // 13
    int (*refillList)() = nullptr;                                 // 14
    void (*showSongHint)(CString text, DWORD itemData) = nullptr;  // 15
};
