// What the desktop's media controls (MprisService on the session bus) reach of the player:
// its state, the song it holds, the position and the volume, and the commands it takes; and it
// tells the service when these change. The program's port is WindowMprisPort over the main
// window; tests give their own.
// User-interface thread.
#pragma once

#include "platform/CString.h"
#include "player/commands/MainCommands.h"

enum class MprisStatus { kStopped, kPaused, kPlaying };

// The song the player holds; an empty file stands for none.
struct MprisTrack {
    CString file;
    CString title;
    CString artist;
    CString album;
    CString genre;
    double lengthSeconds = 0;  // 0 while unknown
    CString artFile;           // a picture file of the song's art, "" when it has none
};

// What a port tells the service as the player changes.
class MprisPortListener {
public:
    virtual ~MprisPortListener() = default;
    // What the properties show may have changed.
    virtual void playerChanged() = 0;
    // The position was moved within the song (not as playing moves it).
    virtual void positionJumped() = 0;
};

class MprisPlayerPort {
public:
    virtual ~MprisPlayerPort() = default;

    // The service that listens from now on; null for none.
    virtual void setListener(MprisPortListener* listener) = 0;
    // True while the port gathers what it tells of the song it has just taken up: the service
    // announces nothing until the port tells it has it, so that the desktop hears of the new
    // song once, with the state it plays in.
    virtual bool songPending() { return false; }

    virtual MprisStatus status() = 0;
    virtual MprisTrack track() = 0;
    virtual double positionSeconds() = 0;
    // The volume slider's position, 0..100.
    virtual int volume() = 0;
    // As though the volume slider were moved to volume (0..100).
    virtual void setVolume(int volume) = 0;
    // The entries of the playlist the play loop walks.
    virtual int entryCount() = 0;
    // A command as the Alt keys give it.
    virtual void run(MainCommand command) = 0;
    // Plays the entry that many Next (entries > 0) or Previous (entries < 0) commands in a
    // row would reach, from its start, with one move: the entries between are not opened.
    // 0 plays the entry the loop stands on again from its start, as Next and then Previous
    // would.
    virtual void skip(int entries) = 0;
    // Moves the playing song to seconds (0..its length), as the seek keys move it.
    virtual void seekTo(double seconds) = 0;
    // Brings the window to the front.
    virtual void raise() = 0;
    // Closes the window as its Exit button does.
    virtual void quit() = 0;
};
