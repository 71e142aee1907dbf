// The audio back end under the media-player wrapper: loads one file at a time, plays,
// pauses, seeks, sets the volume and reports what happened to the media as events. One more
// file can be prepared to follow the loaded one, so that the sound goes on from one file into
// the next without a pause.
//
// Threads: every member runs on the owner's thread (the user-interface thread in the
// program). The only exception is the wake function handed to start(): the engine may call
// it on any thread, its own included, whenever events are waiting; it must do no more than
// ask the owner to call nextEvent() soon (the program posts a window message). The owner
// then drains the events on its own thread.
//
// Failures are results: a start, load or command that fails returns 0 (or leaves the values
// at 0) with the reason logged or handed back, and never throws.
#pragma once

#include <functional>

#include "platform/CString.h"
#include "platform/WinTypes.h"

struct EngineEvent {
    enum Kind {
        kEnded,   // the loaded file played to its end; nothing is loaded any more
        kFailed,  // the loaded file could not be played on; nothing is loaded any more
        kSeeked,  // playback goes on from a new position after a seek
        kMovedOn, // the loaded file played to its end and the prepared one plays on from its
                  // start: it is the loaded file now (its path in text)
    };
    Kind kind = kEnded;
    CString text;  // the back end's reason for kFailed; the file played on for kMovedOn
};

class PlaybackEngine {
public:
    using WakeFunction = std::function<void()>;

    PlaybackEngine() = default;
    PlaybackEngine(const PlaybackEngine&) = delete;
    PlaybackEngine& operator=(const PlaybackEngine&) = delete;
    virtual ~PlaybackEngine() = default;

    // Brings the back end up. 1 when it can play; 0 leaves the engine unusable (every other
    // member then does nothing).
    virtual BOOL start(WakeFunction wake) = 0;
    virtual BOOL isStarted() const = 0;
    // The back end's version as "<major>.<minor>", empty when it is not started.
    virtual CString versionText() = 0;

    // Loads the file paused at its start, replacing whatever was loaded, and waits (a
    // bounded time) until the back end has opened it and found its format. 1 when it is
    // ready to play; 0 with the reason in `reason` and nothing loaded.
    virtual BOOL load(const CString& path, CString& reason) = 0;
    // Whether a file is loaded (after load(), until it ends, fails or is unloaded).
    virtual BOOL isLoaded() const = 0;
    virtual void unload() = 0;
    // Prepares path to play on when the loaded file ends, replacing what was prepared
    // before; an empty path takes the preparation back. A load or an unload forgets it.
    // 1 when path is prepared (a file is loaded and path is a regular file), else 0. A
    // prepared file that cannot be played makes the loaded file's end a plain kEnded.
    virtual BOOL queueNext(const CString& path) = 0;
    virtual void setPaused(BOOL paused) = 0;
    // Seconds from the start; negative values are taken as 0.
    virtual void seek(double seconds) = 0;
    // 0 to 100; values outside are clamped.
    virtual void setVolume(int volume) = 0;
    // Seconds; 0 when nothing is loaded or the length is unknown.
    virtual double duration() = 0;
    virtual double position() = 0;

    // Takes the oldest waiting event; false when there is none. Events of a file that was
    // replaced or unloaded are never returned.
    virtual bool nextEvent(EngineEvent& event) = 0;
};
