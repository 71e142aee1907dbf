// The media player every sound of the program goes through: it loads a file without
// starting it, plays, pauses, stops, seeks by percent, sets the volume and tells its event
// sink what happened. Underneath is a PlaybackEngine, handed in by the owner (libmpv in the
// program, a fake in tests); the player keeps the play-state numbers its callers test,
// since the engine has states of its own:
//   0 nothing opened, 1 stopped, 2 paused, 3 playing, 8 media ended, 9 moved on into the
//   prepared file, 10 loaded, not started.
// An open loads paused (10); stop pauses and goes back to 0 s (1), so a later play starts
// the same file again from its start; the end of a file is 8, then at once 1, or 9 when a
// file was prepared to follow it: that file plays from then on, and opening it (while the
// state is 9) takes it as it plays instead of loading it again.
//
// Threads: the owner's (user-interface) thread only. The engine's wake function must lead
// to drainEvents() on that thread. Log lines go to the main logger.
#pragma once

#include <memory>
#include <vector>

#include "platform/CString.h"
#include "platform/PlaybackEngine.h"
#include "platform/WinTypes.h"
#include "player/playback/WmpEvents.h"

class WmpPlayer {
public:
    static constexpr long kUndefined = 0;
    static constexpr long kStopped = 1;
    static constexpr long kPaused = 2;
    static constexpr long kPlaying = 3;
    static constexpr long kMediaEnded = 8;
    static constexpr long kTransitioning = 9;
    static constexpr long kReady = 10;

    // A null engine stands for a missing player; an engine that is not started for one that
    // could not be set up. Both make every open fail.
    explicit WmpPlayer(std::unique_ptr<PlaybackEngine> engine);
    WmpPlayer(const WmpPlayer&) = delete;
    WmpPlayer& operator=(const WmpPlayer&) = delete;
    ~WmpPlayer();

    // Not owned; null for none. Events are not queued while there is no sink.
    void setEventSink(WmpEvents* sink) { sink_ = sink; }

    // The engine's major version, 0 when there is no working engine.
    int majorVersion();
    CString statusText() const;
    CString fileName() const { return currentFile; }
    // The errors reported since the last open, joined by ", ", each step logged.
    CString logErrors();

    BOOL InputOpen(const char* path);
    // Prepares path to follow the opened file without a pause ("" takes it back); 1 when
    // the engine could prepare it.
    BOOL prepareNext(const char* path);
    // 0 and nothing else when no file is opened.
    BOOL play();
    void pause();
    void stop();
    void close();

    BOOL isPlaying() const { return state_ == kPlaying; }
    BOOL isStopped() const;
    long playState() const { return state_; }
    // Whole seconds, truncated toward zero.
    int duration();
    int position();
    void progress(int& position, int& duration, int& percent);
    double durationSeconds();
    double positionSeconds();
    // Not clamped above; a target before the start goes to the start.
    void seekPercent(int percent);
    void seekSeconds(double seconds);
    // Clamped to 0..100; 1.
    BOOL setVolume(int volume);

    // Hands the engine's waiting events to the sink; call after every wake.
    void drainEvents();

private:
    void forgetPrepared();
    void setState(long state);

    std::unique_ptr<PlaybackEngine> engine_;
    WmpEvents* sink_ = nullptr;
    BOOL opened = 0;
    CString currentFile;
    CString prepared_;  // what the engine holds ready to follow the opened file
    long state_ = kUndefined;
    std::vector<CString> errors_;
};
