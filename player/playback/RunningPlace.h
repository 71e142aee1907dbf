// Keeps the run's place on disk while songs play, so that a run that ends without closing its
// window loses at most kEveryMs of the evening: it listens to the play loop and has the session
// store its place (SessionResume::storeRunning, one small write) when a song starts and then
// every kEveryMs while it plays (window timer kTimerPlace, on the test clock when there is one);
// nothing while the player is paused or stopped.
//
// A run that ends by exit() while the window still runs (Qt ends it so when the display's
// connection breaks, as at the end of an X session without a session manager) stores its place
// once more on the way out, on the user-interface thread; closed() says that the window's own
// close has stored the evening, after which nothing more is stored.
// User-interface thread. One at a time.
#pragma once

#include <cstdint>

#include "player/playback/PlayerEvents.h"
#include "player/playback/TimerHost.h"

class SessionResume;

class RunningPlace : public PlayerEvents::Listener {
public:
    static constexpr unsigned kEveryMs = 30000;

    // Both outlive this object.
    RunningPlace(SessionResume& session, TimerHost& timers);
    RunningPlace(const RunningPlace&) = delete;
    RunningPlace& operator=(const RunningPlace&) = delete;
    ~RunningPlace() override;

    void stateChanged(long state) override;
    void songChanged(const PlayingSong& song) override;
    // The window's timer kTimerPlace.
    void onTimer();
    // The window closed and stored the evening itself.
    void closed();

private:
    static void atExit();
    void store();

    SessionResume& session_;
    TimerHost& timers_;
    bool playing_ = false;
    bool songStarting_ = false;  // a song was taken up and is not stored yet
    bool closed_ = false;
};
