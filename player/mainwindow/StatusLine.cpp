/*
 * Keeps the lasting text in savedStatus while one timer measures how long the shown text stands.
 * Each new text restarts that timer, and restoreStatus puts the lasting text back and stops it.
 */
#include "player/mainwindow/StatusLine.h"

#include "controls/window/AppMessages.h"

StatusLine::StatusLine(PlayerView& view, TimerHost& timers, const SecondsClock& clock)
    : view_(view), timers_(timers), clock_(clock) {}

void StatusLine::setStatus(const CString& text) {
    if (messageTimer == 0)
        view_.setStatusText(text);
    savedStatus = text;
    showMessage(text);
    // Must come after showMessage, which clears the flag.
    lastingShown_ = true;
}

void StatusLine::songChanged(const PlayingSong& song) {
    setStatus(song.comments.IsEmpty() ? song.description : song.description + ". " + song.comments);
}

void StatusLine::showMessage(const CString& text) {
    lastingShown_ = false;
    view_.setStatusText(text);
    messageTime = clock_.now();
    startMessageTimer();
}

void StatusLine::restoreStatus() {
    // A message shown at second 10 stays at 12 and gives way at 13. With no lasting text, the
    // message stays and only the timer stops.
    if (clock_.now() <= messageTime + 2)
        return;
    if (!savedStatus.IsEmpty())
        view_.setStatusText(savedStatus);
    stopMessageTimer();
}

void StatusLine::startMessageTimer() {
    stopMessageTimer();
    messageTimer = timers_.SetTimer(kTimerStatus, kMessageTimerMs);
}

void StatusLine::stopMessageTimer() {
    if (messageTimer == 0)
        return;
    timers_.KillTimer(kTimerStatus);
    messageTimer = 0;
}
