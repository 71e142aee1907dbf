// A playback engine for tests: it records every call as a line of text, loads whatever
// exists unless told to refuse a path, and hands out the events the test queues, waking its
// owner as a real engine would.
#pragma once

#include <deque>
#include <set>
#include <string>
#include <vector>

#include "platform/PlaybackEngine.h"

class FakeEngine : public PlaybackEngine {
public:
    BOOL start(WakeFunction wake) override {
        calls.push_back("start");
        started = startResult;
        wake_ = std::move(wake);
        return started;
    }
    BOOL isStarted() const override { return started; }
    CString versionText() override { return version; }

    BOOL load(const CString& path, CString& reason) override {
        calls.push_back("load " + std::string(path.c_str()));
        if (refused.count(path.c_str())) {
            reason = "unrecognized file format";
            loaded = false;
            return 0;
        }
        loaded = true;
        positionValue = 0;
        return 1;
    }
    BOOL isLoaded() const override { return loaded; }
    void unload() override {
        calls.push_back("unload");
        loaded = false;
        queued.clear();
    }
    BOOL queueNext(const CString& path) override {
        calls.push_back("queue " + std::string(path.c_str()));
        queued = loaded ? path.c_str() : "";
        return !queued.empty();
    }
    void setPaused(BOOL paused) override {
        calls.push_back(paused ? "pause" : "resume");
        pausedNow = paused;
    }
    void seek(double seconds) override {
        char text[48];
        snprintf(text, sizeof text, "seek %.1f", seconds);
        calls.push_back(text);
        positionValue = seconds;
    }
    void setVolume(int volume) override {
        calls.push_back("volume " + std::to_string(volume));
        volumeValue = volume;
    }
    double duration() override { return loaded ? durationValue : 0; }
    double position() override { return loaded ? positionValue : 0; }
    bool nextEvent(EngineEvent& event) override {
        if (events.empty())
            return false;
        event = events.front();
        events.pop_front();
        return true;
    }

    // Queues an event and wakes the owner; kEnded and kFailed unload the file, as mpv does.
    void push(EngineEvent::Kind kind, const char* text = "") {
        if (kind == EngineEvent::kEnded || kind == EngineEvent::kFailed)
            loaded = false;
        events.push_back(EngineEvent{kind, text});
        if (wake_)
            wake_();
    }
    // The loaded file ends: the queued one plays on (kMovedOn), or nothing (kEnded).
    void endLoaded() {
        if (queued.empty()) {
            push(EngineEvent::kEnded);
            return;
        }
        positionValue = 0;
        push(EngineEvent::kMovedOn, std::exchange(queued, "").c_str());
    }
    // Calls since the last take, and forgets them.
    std::vector<std::string> take() { return std::exchange(calls, {}); }

    std::vector<std::string> calls;
    std::set<std::string> refused;
    std::string queued;
    std::deque<EngineEvent> events;
    BOOL startResult = 1;
    BOOL started = 0;
    CString version = "35.1";
    bool loaded = false;
    BOOL pausedNow = 1;
    double durationValue = 0;
    double positionValue = 0;
    int volumeValue = -1;

private:
    WakeFunction wake_;
};
