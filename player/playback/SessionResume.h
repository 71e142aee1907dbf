// Carries the playlist and the playing song across a restart. At close the entry the player
// holds (playing, paused or waiting for Play) is stored in the settings with its row in the
// playlist, its file and where it stood; nothing is stored, and an earlier entry is forgotten,
// when it holds none. While the run goes on, storeRunning() keeps the same in the place file
// (PlaceFile), which a close removes: a start that finds it takes the place from there, the run
// before having ended without a close. At start the playlist "Last" (saved by the playlist commands after every
// change) is loaded again, and once the engine has started the stored entry is opened where it
// stood: played when the setting ResumePlaying is on, else waiting for Play. An entry whose
// row the playlist no longer has, or whose row now holds another file, is left alone.
// User-interface thread only.
#pragma once

#include <memory>

#include "platform/CString.h"
#include "player/playback/PlaceFile.h"
#include "player/playback/PlaylistModel.h"
#include "player/playback/SessionPlayback.h"

class SessionResume {
public:
    // The playlist the entry's row refers to.
    static constexpr const char* kPlaylistName = "Last";

    // An entry and where it stood; row -1 for none.
    using Place = PlaceFile::Place;

    // playlist is the one the loop plays; it outlives this object.
    SessionResume(const PlaylistModel& playlist, std::unique_ptr<SessionPlayback> playback,
                  PlaceFile placeFile = PlaceFile());
    SessionResume(const SessionResume&) = delete;
    SessionResume& operator=(const SessionResume&) = delete;

    // At close: stores the entry the player holds and where it stands, or forgets any, and
    // removes the place file.
    void save();
    // While the run goes on: the same into the place file (one small write); false when it
    // could not be written (logged).
    bool storeRunning();
    // At start, once the library is read: the stored entry is read, and "Last" replaces the
    // playlist. A "Last" that is missing or cannot be read leaves the playlist empty (logged).
    void restorePlaylist();
    // The engine has started; working when it can play, play as ResumePlaying says. Once the
    // playlist is restored too, the stored entry is taken up (once).
    void engineStarted(bool working, bool play);

    // What the settings hold now.
    static Place storedPlace();
    static void storePlace(const Place& place);

private:
    // The entry the player holds and where it stands; row -1 for none.
    Place currentPlace();
    void resume();
    CString fileAt(int row) const;

    const PlaylistModel& playlist_;
    std::unique_ptr<SessionPlayback> playback_;
    PlaceFile placeFile_;
    Place stored_;
    bool playlistRestored_ = false;
    bool engineStarted_ = false;
    bool engineWorks_ = false;
    bool play_ = false;
    bool resumed_ = false;
};
