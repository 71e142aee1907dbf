// The main window as the play loop sees it, for tests: a playlist in a vector, widgets that
// remember what they were given, and a timer table on a clock the test moves. Posted messages wait
// until the clock moves or pump() runs, and then reach the loop as the window would deliver them.
#pragma once

#include <cstdint>
#include <map>
#include <string>
#include <vector>

#include "controls/window/AppMessages.h"
#include "player/playback/PlaybackLoop.h"
#include "player/playback/PlayerView.h"
#include "player/playback/PlaylistModel.h"
#include "player/mainwindow/SecondsClock.h"
#include "player/playback/TimerHost.h"

// A playlist held in a vector.
class ListPlaylist : public PlaylistModel {
public:
    int entryCount() const override { return static_cast<int>(songs.size()); }
    SongPtr entryAt(int index) const override { return songs[index]; }
    std::vector<SongPtr> songs;
};

class FakeView : public PlayerView {
public:
    void setStatusText(const CString& text) override { status = text; }
    CString fitStatus(const CString& lead, const CString& name) const override {
        return lead + name;
    }
    void setPositionText(const CString& text, Align align) override {
        positionText = text;
        positionAlign = align;
    }
    int positionSlider() const override { return position; }
    void setPositionSlider(int value) override { position = value; }
    void setPositionRange(int low, int high) override {
        rangeLow = low;
        rangeHigh = high;
    }
    int volumeSlider() const override { return volume; }
    void setVolumeSlider(int value) override { volume = value < 0 ? 0 : value > 100 ? 100 : value; }
    int playlistRowCount() const override { return rows; }
    int selectedPlaylistRow() const override {
        return selectedRows.empty() ? -1 : selectedRows.back();
    }
    void selectPlaylistRow(int row) override { selectedRows.push_back(row); }
    void markPlayingRow(int row) override { playingRow = row; }
    void setPlaylistTitle(const CString& text) override { title = text; }
    void updateWindow() override { updates++; }
    void clearAlbumArt() override { art.push_back("clear"); }
    void loadAlbumArtFile(const CString& path) override {
        art.push_back("file " + std::string(path.c_str()));
    }
    void loadAlbumArtMemory(const std::vector<BYTE>& picture) override {
        art.push_back("memory " + std::to_string(picture.size()));
    }
    void paintAlbumArtBackground() override { art.push_back("background"); }

    CString status;
    CString positionText;
    Align positionAlign = kLeft;
    int position = 0;
    int rangeLow = -1, rangeHigh = -1;
    int volume = 75;
    int rows = 0;
    std::vector<int> selectedRows;
    int playingRow = -1;
    CString title;
    int updates = 0;
    std::vector<std::string> art;
};

class DrivenClock : public SecondsClock {
public:
    time_t now() const override { return static_cast<time_t>(1000000 + ms / 1000); }
    int64_t ms = 0;
};

class FakeTimers : public TimerHost {
public:
    explicit FakeTimers(DrivenClock& clock) : clock_(clock) {}

    void attach(PlaybackLoop* loop) { loop_ = loop; }

    UINT_PTR SetTimer(UINT_PTR id, UINT elapse) override {
        int64_t interval = elapse == 0 ? 1 : elapse;
        timers_[id] = Timer{interval, clock_.ms + interval};
        setLog.push_back({id, elapse});
        return id;
    }
    BOOL KillTimer(UINT_PTR id) override { return timers_.erase(id) > 0; }
    BOOL PostMessage(UINT message, WPARAM, LPARAM) override {
        posted.push_back(message);
        return 1;
    }

    bool running(UINT_PTR id) const { return timers_.count(id) > 0; }
    UINT interval(UINT_PTR id) const {
        auto it = timers_.find(id);
        return it == timers_.end() ? 0 : static_cast<UINT>(it->second.interval);
    }

    // Delivers the posted messages to the loop, in order.
    void pump() {
        while (!posted.empty()) {
            UINT message = posted.front();
            posted.erase(posted.begin());
            if (message == WM_APP_PLAYLOOP)
                loop_->OnPlayLoopMsg();
            else if (message == WM_APP_RESTORE_STATUS)
                loop_->OnStatusTimeout();
        }
    }

    // Moves the clock on, firing due timers in time order and pumping after each.
    void advance(int64_t ms) {
        int64_t end = clock_.ms + ms;
        for (;;) {
            UINT_PTR next = 0;
            int64_t due = end + 1;
            for (const auto& [id, timer] : timers_)
                if (timer.due < due) {
                    due = timer.due;
                    next = id;
                }
            if (next == 0)
                break;
            clock_.ms = due;
            timers_[next].due = due + timers_[next].interval;
            loop_->onTimer(next);
            pump();
        }
        clock_.ms = end;
        pump();
    }

    std::vector<std::pair<UINT_PTR, UINT>> setLog;
    std::vector<UINT> posted;

private:
    struct Timer {
        int64_t interval;
        int64_t due;
    };
    DrivenClock& clock_;
    PlaybackLoop* loop_ = nullptr;
    std::map<UINT_PTR, Timer> timers_;
};
