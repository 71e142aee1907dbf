// The window record as the windows use it: the slots the settings pages know (PlayerCallbacks)
// and the two whose types live in the layers above them, the music library (slot 10) and the
// window that owns a list box (slot 12). One record object serves both: the settings keep a
// pointer to its PlayerCallbacks part. The same rules hold: user-interface thread only, and an
// empty slot is null.
#pragma once

#include "config/PlayerCallbacks.h"

class CWnd;
namespace mdb {
class MusicLib;
}

struct WindowCallbacks : PlayerCallbacks {
    mdb::MusicLib* (*getMusicLib)() = nullptr;  // 10
    CWnd* (*getOwnerWindow)() = nullptr;        // 12
};
