/*
 * Turns the player's state and song events into calls of storeRunning(), repeated by a window
 * timer while playing. The song and the playing state may arrive in either order: songStarting_
 * remembers a song taken up before playing begins, and store() clears it. A static pointer lets
 * the exit handler, which gets no argument, find the object.
 */
#include "player/playback/RunningPlace.h"

#include <cstdlib>
#include <thread>

#include "controls/window/AppMessages.h"
#include "player/playback/SessionResume.h"
#include "player/playback/WmpPlayer.h"
#include "util/Logger.h"

namespace {

RunningPlace* current = nullptr;
std::thread::id userInterfaceThread;
bool exitHooked = false;

bool playingState(long state) {
    return state == WmpPlayer::kPlaying || state == WmpPlayer::kTransitioning;
}

}  // namespace

RunningPlace::RunningPlace(SessionResume& session, TimerHost& timers)
    : session_(session), timers_(timers) {
    current = this;
    userInterfaceThread = std::this_thread::get_id();
    // An exit handler cannot be taken back, so it is registered once per process and looks up
    // current when it runs.
    if (!exitHooked)
        exitHooked = std::atexit(&RunningPlace::atExit) == 0;
}

RunningPlace::~RunningPlace() {
    timers_.KillTimer(kTimerPlace);
    if (current == this)
        current = nullptr;
}

void RunningPlace::atExit() {
    // Only the thread that owns the window may look at the player; another one ending the
    // process leaves the place stored last.
    RunningPlace* place = current;
    if (!place || place->closed_ || std::this_thread::get_id() != userInterfaceThread)
        return;
    logger.write("Resume: the run ends while its window is open (the display's connection was "
                 "lost?); its place is stored");
    place->store();
}

void RunningPlace::stateChanged(long state) {
    const bool playing = playingState(state);
    // Acts on changes only: going from kPlaying to kTransitioning leaves the timer running, so its
    // 30 seconds are not started over.
    if (playing && !playing_)
        timers_.SetTimer(kTimerPlace, kEveryMs);
    else if (!playing && playing_)
        timers_.KillTimer(kTimerPlace);
    playing_ = playing;
    if (playing_ && songStarting_)
        store();
}

void RunningPlace::songChanged(const PlayingSong&) {
    songStarting_ = true;
    if (playing_)
        store();
}

void RunningPlace::onTimer() {
    if (playing_)
        store();
}

void RunningPlace::closed() {
    closed_ = true;
    timers_.KillTimer(kTimerPlace);
}

void RunningPlace::store() {
    // Cleared whatever the write brings; after a failure the next timer tick tries again.
    songStarting_ = false;
    if (!closed_)
        session_.storeRunning();
}
