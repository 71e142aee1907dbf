/*
 * Turns the calls and events of one playback engine into the play states that callers test.
 * InputOpen() loads a file, or takes over the one the engine has already moved on into; play()
 * starts it; drainEvents() turns what the engine reports into states and sink calls. State changes
 * go through setState(), which tells the sink. The flag opened, not the state, gates play(),
 * prepareNext() and the handling of events, and prepared_ links a queued file to the open that
 * later claims it.
 */
#include "player/playback/WmpPlayer.h"

#include <cstdio>
#include <cstdlib>

#include "util/FileUtil.h"
#include "util/Logger.h"

namespace {

CString number(long value) {
    char text[24];
    snprintf(text, sizeof text, "%ld", value);
    return text;
}

}  // namespace

WmpPlayer::WmpPlayer(std::unique_ptr<PlaybackEngine> engine) : engine_(std::move(engine)) {}

WmpPlayer::~WmpPlayer() = default;

int WmpPlayer::majorVersion() {
    CString version = engine_ && engine_->isStarted() ? engine_->versionText() : CString();
    logger.write("WMP version:", version);
    logger.write("WMP status:", statusText());
    int dot = version.Find('.');
    // Only the text before the first dot counts: "2.10.3" gives 2. atoi makes 0 of a text that
    // does not begin with a number.
    CString major = dot < 0 ? version : version.Left(dot);
    return major.IsEmpty() ? 0 : atoi(major.c_str());
}

CString WmpPlayer::statusText() const {
    switch (state_) {
        case kStopped:
            return "Stopped";
        case kPaused:
            return "Paused";
        case kPlaying:
            return "Playing";
        case kMediaEnded:
            return "Media ended";
        case kTransitioning:
            return "Transitioning";
        case kReady:
            return "Ready";
        default:
            return "";
    }
}

CString WmpPlayer::logErrors() {
    CString text;
    for (const CString& description : errors_) {
        if (!text.IsEmpty())
            text += ", ";
        // The text grows with each round and is logged each time: errors "a" and "b" leave the
        // lines "WMP:a" and "WMP:a, b".
        text += description;
        logger.write("WMP:" + text);
    }
    return text;
}

BOOL WmpPlayer::InputOpen(const char* path) {
    currentFile = path ? path : "";
    logger.log("InputOpen:", currentFile);
    if (!engine_) {
        logger.writeStrings("WMP unitialized:0");
        return 0;
    }
    if (!engine_->isStarted()) {
        logger.writeStrings("WMP unitialized:1");
        return 0;
    }
    if (!FileUtil::Exists(currentFile)) {
        logger.write("file unreadable: " + currentFile);
        return 0;
    }
    errors_.clear();
    logger.log("WMP status0:", statusText());
    // All three must hold: drainEvents() has reported the move, the engine still has the file, and
    // the caller asks for that same file. The state stays kTransitioning until play() makes it
    // kPlaying; another load here would interrupt the sound.
    if (state_ == kTransitioning && engine_->isLoaded() && currentFile == prepared_) {
        // The engine went on into this file when the one before ended: it plays already.
        prepared_ = "";
        opened = 1;
        return 1;
    }
    prepared_ = "";
    CString reason;
    if (!engine_->load(currentFile, reason)) {
        // Nothing is loaded any more, whatever was before.
        opened = 0;
        setState(kUndefined);
        logger.write("WMP open failed:", currentFile, reason);
        return 0;
    }
    logger.log("WMP status1:", statusText());
    setState(kReady);
    logger.log("WMP status2:", statusText());
    opened = 1;
    return 1;
}

BOOL WmpPlayer::prepareNext(const char* path) {
    if (!engine_ || !opened)
        return 0;
    CString next = path ? path : "";
    // The same path twice does not reach the engine again. With nothing prepared, "" ends here too
    // and gives 0.
    if (next == prepared_)
        return !next.IsEmpty();
    BOOL ready = engine_->queueNext(next);
    // A refusal leaves prepared_ empty, so the next call with the same path tries again.
    prepared_ = ready ? next : CString();
    if (ready)
        logger.log("WMP prepared:", next);
    return ready;
}

BOOL WmpPlayer::play() {
    if (!opened)
        return 0;
    if (!engine_->isLoaded()) {
        // The file ended or failed: playing it again means loading it again.
        CString reason;
        if (!engine_->load(currentFile, reason)) {
            logger.write("WMP open failed:", currentFile, reason);
            return 0;
        }
    }
    // Reached from kReady, kPaused and kStopped alike: in each the engine is held paused, and
    // lifting the pause is what starts the sound.
    engine_->setPaused(0);
    setState(kPlaying);
    logger.log("WMP status:", statusText());
    logger.log("WMP playstate:", number(state_));
    return 1;
}

// A pause or a stop takes back the prepared file, so that an end that races them does not go
// on into it; the owner prepares it again as play goes on.
void WmpPlayer::forgetPrepared() {
    // Spares the engine a call when nothing is queued. The callers have checked engine_ before
    // they come here.
    if (prepared_.IsEmpty())
        return;
    prepared_ = "";
    engine_->queueNext("");
}

void WmpPlayer::pause() {
    if (!engine_)
        return;
    forgetPrepared();
    engine_->setPaused(1);
    // Only a playing file becomes paused; a stopped or merely loaded one keeps its state.
    if (state_ == kPlaying)
        setState(kPaused);
}

void WmpPlayer::stop() {
    if (!engine_)
        return;
    forgetPrepared();
    engine_->setPaused(1);
    engine_->seek(0);
    if (opened)
        setState(kStopped);
}

void WmpPlayer::close() {
    if (engine_)
        engine_->unload();
    // From here on drainEvents() discards events still waiting from the closed file.
    opened = 0;
    prepared_ = "";
    setState(kUndefined);
}

BOOL WmpPlayer::isStopped() const {
    // A loaded file that was not started counts as stopped; a paused one does not, nor do the
    // passing states kMediaEnded and kTransitioning.
    return state_ == kUndefined || state_ == kStopped || state_ == kReady;
}

int WmpPlayer::duration() {
    return static_cast<int>(durationSeconds());
}

int WmpPlayer::position() {
    return static_cast<int>(positionSeconds());
}

double WmpPlayer::durationSeconds() {
    return engine_ ? engine_->duration() : 0;
}

double WmpPlayer::positionSeconds() {
    return engine_ ? engine_->position() : 0;
}

void WmpPlayer::progress(int& position, int& duration, int& percent) {
    duration = this->duration();
    position = this->position();
    // Worked out from whole seconds: 50 of 200 gives 25. A file shorter than one second has
    // duration 0 here, and the test avoids dividing by it.
    percent = duration == 0 ? 0 : position * 100 / duration;
}

void WmpPlayer::seekPercent(int percent) {
    // Uses the fractional duration, so 50 percent of 181 s goes to 90.5 s.
    seekSeconds(percent * durationSeconds() / 100);
}

void WmpPlayer::seekSeconds(double seconds) {
    if (engine_)
        engine_->seek(seconds < 0 ? 0.0 : seconds);
}

BOOL WmpPlayer::setVolume(int volume) {
    if (engine_)
        engine_->setVolume(volume < 0 ? 0 : volume > 100 ? 100 : volume);
    return 1;
}

void WmpPlayer::drainEvents() {
    if (!engine_)
        return;
    EngineEvent event;
    while (engine_->nextEvent(event)) {
        // Tested for each event, since a handler may close the player in the middle of the loop;
        // the rest is then taken from the engine and dropped.
        if (!opened)
            continue;
        switch (event.kind) {
            case EngineEvent::kEnded:
                prepared_ = "";
                if (sink_)
                    sink_->OnEndOfStreamWmp(0);
                // The sink hears of the end of the stream first, then of state 8, then of state 1.
                // State 8 can be seen only from within the handlers it triggers.
                setState(kMediaEnded);
                setState(kStopped);
                break;
            case EngineEvent::kMovedOn:
                if (sink_)
                    sink_->OnEndOfStreamWmp(0);
                setState(kMediaEnded);
                // Changed between the two states: while state 8 is announced, fileName() still
                // names the file that ended, and from state 9 on the new one.
                currentFile = event.text;
                // Kept so that InputOpen() recognizes this file and does not load it again.
                prepared_ = event.text;
                setState(kTransitioning);
                break;
            case EngineEvent::kFailed:
                prepared_ = "";
                // Stored before the sink is told, so that logErrors() called from its handler
                // includes this error.
                errors_.push_back(event.text.IsEmpty() ? CString("playback failed") : event.text);
                setState(kStopped);
                if (sink_)
                    sink_->OnMediaErrorWmp();
                break;
            case EngineEvent::kSeeked:
                if (sink_)
                    sink_->OnPositionChangeWmp(0, engine_->position());
                break;
        }
    }
}

void WmpPlayer::setState(long state) {
    if (state == state_)
        return;
    // Set before the sink is called, so a handler that asks playState() gets the new value.
    // Setting the present state again tells the sink nothing.
    state_ = state;
    if (sink_) {
        sink_->OnPlayStateChangeWmp(state);
        sink_->OnStatusChangeWmp();
    }
}
