// What the carrying of the playing song across a restart (SessionResume) needs of the window's
// playlist and play loop. The window's own is WindowSessionPlayback; tests hand in fakes.
#pragma once

#include "platform/CString.h"

class SessionPlayback {
public:
    virtual ~SessionPlayback() = default;

    // Replaces the playlist with the named playlist file, shows it, and leaves the loop as it
    // is (nothing starts): 0 every entry was found, 1 some were not (problems lists them), -1
    // the file could not be read (the playlist is then empty).
    virtual int loadPlaylist(const CString& name, CString& problems) = 0;
    // The playlist row of the entry the player holds open, playing, paused or waiting for
    // Play; -1 when it holds none (nothing open, stopped, or a song from outside the playlist).
    virtual int openRow() = 0;
    // The file the player holds open; "" when none.
    virtual CString openFile() = 0;
    // Where the open file plays now, in seconds.
    virtual double openSeconds() = 0;
    // Opens the entry at row at seconds into it, marked and selected; plays it when play.
    virtual void resumeEntry(int row, double seconds, bool play) = 0;
    // The entry's file is gone: said where a person looks, as for any song that is.
    virtual void resumedFileGone(const CString& file) = 0;
};
