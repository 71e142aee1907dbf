// The play loop's timers and posted messages are those of the main window.
#pragma once

#include "controls/window/CWnd.h"
#include "player/playback/TimerHost.h"

class MainTimers : public TimerHost {
public:
    explicit MainTimers(CWnd& window) : window_(window) {}
    UINT_PTR SetTimer(UINT_PTR id, UINT elapse) override { return window_.SetTimer(id, elapse); }
    BOOL KillTimer(UINT_PTR id) override { return window_.KillTimer(id); }
    BOOL PostMessage(UINT message, WPARAM wParam, LPARAM lParam) override {
        return window_.PostMessage(message, wParam, lParam);
    }

private:
    CWnd& window_;
};
