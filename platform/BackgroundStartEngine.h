// A playback engine whose start runs on a thread of its own, begun when its owner says so.
//
// Bringing libmpv up loads some two hundred shared libraries, and while the dynamic loader
// works no other thread of the process can be created (glibc holds one lock for both). If
// that happened while the main window is built and painted, the window would wait for the
// whole load; so the window starts its engine through this class and begins the start once
// it has painted for the first time.
//
// Threads: as for every engine, the members run on the owner's thread. begin() runs the
// wrapped engine's start() on a new thread; `done` is called on that thread when it has
// ended, and must do no more than post to the owner. Until then the engine has nothing
// loaded: duration(), position(), isLoaded() and nextEvent() answer at once, setVolume()
// is kept and handed on once the start has ended, and unload(), queueNext(), setPaused() and
// seek() do nothing. isStarted(), versionText() and load() wait for the start (and run it on the
// owner's thread when begin() was not called).
#pragma once

#include <atomic>
#include <functional>
#include <memory>
#include <thread>

#include "platform/PlaybackEngine.h"

class BackgroundStartEngine : public PlaybackEngine {
public:
    explicit BackgroundStartEngine(std::unique_ptr<PlaybackEngine> inner);
    // Waits for a start that is still running.
    ~BackgroundStartEngine() override;

    // Keeps the wake function for the start to come; 1 (the start's own result is what
    // isStarted() tells later).
    BOOL start(WakeFunction wake) override;
    // Runs the wrapped engine's start on a thread, once; `done` follows it on that thread.
    // Nothing happens when start() was not called or the start has already run.
    void begin(std::function<void()> done);
    // Whether the start has begun (here or on its thread).
    bool begun() const { return begun_; }

    BOOL isStarted() const override;
    CString versionText() override;
    BOOL load(const CString& path, CString& reason) override;
    BOOL isLoaded() const override;
    void unload() override;
    BOOL queueNext(const CString& path) override;
    void setPaused(BOOL paused) override;
    void seek(double seconds) override;
    void setVolume(int volume) override;
    double duration() override;
    double position() override;
    bool nextEvent(EngineEvent& event) override;

private:
    // The wrapped engine once its start has ended, waiting for it when it runs or running it
    // here when it has not begun; null while start() was not called.
    PlaybackEngine* settled() const;
    // The wrapped engine when its start has ended, without waiting; else null.
    PlaybackEngine* settledIfEnded() const;

    std::unique_ptr<PlaybackEngine> inner_;
    WakeFunction wake_;
    bool requested_ = false;
    mutable bool begun_ = false;
    mutable bool handedOver_ = false;  // the kept volume is handed on
    mutable std::thread thread_;
    mutable std::atomic<bool> ended_{false};
    int pendingVolume_ = -1;
};
