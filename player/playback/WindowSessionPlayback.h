// The main window's side of SessionResume: its music library's playlist with the playlist
// list, and its play loop with the player. All outlive this object. User-interface thread.
#pragma once

#include "library/MusicLib.h"
#include "player/playback/PlaybackLoop.h"
#include "player/commands/PlaylistCommands.h"
#include "player/playback/SessionPlayback.h"
#include "player/playback/WmpPlayer.h"

class WindowSessionPlayback : public SessionPlayback {
public:
    WindowSessionPlayback(mdb::MusicLib& library, PlaylistCommands& commands, PlaybackLoop& loop,
                          WmpPlayer& player)
        : library_(library), commands_(commands), loop_(loop), player_(player) {}

    int loadPlaylist(const CString& name, CString& problems) override;
    int openRow() override;
    CString openFile() override;
    double openSeconds() override { return loop_.playingSeconds(); }
    void resumeEntry(int row, double seconds, bool play) override {
        loop_.resumeEntry(row, seconds, play);
    }
    void resumedFileGone(const CString& file) override { loop_.tellUnreadable(file); }

private:
    mdb::MusicLib& library_;
    PlaylistCommands& commands_;
    PlaybackLoop& loop_;
    WmpPlayer& player_;
};
