// The main window's status line: a lasting text, and temporary messages that give way to it
// again once more than 2 whole seconds have passed, which timer 3 tests every 3000 ms. It
// listens to the play loop: a song taken up becomes the lasting text, its comments after it.
// User-interface thread.
#pragma once

#include <ctime>

#include "platform/CString.h"
#include "platform/WinTypes.h"
#include "player/playback/PlayerEvents.h"
#include "player/playback/PlayerView.h"
#include "player/mainwindow/SecondsClock.h"
#include "player/playback/TimerHost.h"

class StatusLine : public PlayerEvents::Listener {
public:
    static constexpr UINT kMessageTimerMs = 3000;

    // All three outlive the status line.
    StatusLine(PlayerView& view, TimerHost& timers, const SecondsClock& clock);

    // The lasting text; shown at once unless a temporary message is up, and also shown as a
    // temporary message itself.
    void setStatus(const CString& text);
    void showMessage(const CString& text);
    void clearStatus() { setStatus(""); }
    void songChanged(const PlayingSong& song) override;
    // Timer 3 and WM_APP+9.
    void restoreStatus();
    void startMessageTimer();
    void stopMessageTimer();

    // Whether a temporary message holds the line (the position label then keeps its text).
    // A lasting text set a moment ago does not: a new song's time shows from its start.
    bool messageShowing() const { return messageTimer != 0 && !lastingShown_; }
    const CString& savedText() const { return savedStatus; }

private:
    PlayerView& view_;
    TimerHost& timers_;
    const SecondsClock& clock_;
    UINT_PTR messageTimer = 0;
    CString savedStatus;
    time_t messageTime = 0;
    bool lastingShown_ = false;  // the line shows the lasting text, not a message
};
