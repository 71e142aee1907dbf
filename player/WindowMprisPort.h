// The main window as the desktop's media controls reach it (MprisPlayerPort): the player's
// state and song, the volume slider, and the window's own commands, so that a call from the
// bus runs as the Alt keys, the seek keys and the volume slider do. A call that comes while
// the library is read beside the event loop waits for it, as a remote's key does. The song's
// tags and length are the library's: a tag it lacks is left out rather than sent as the
// library's " unknown", and the engine's length serves only a song the library has none for.
// User-interface thread.
#pragma once

#include "player/MprisArtCache.h"
#include "player/MprisPlayerPort.h"
#include "player/TagTrackReader.h"

class CPlayerDlg;

class WindowMprisPort : public MprisPlayerPort {
public:
    // window outlives the port; the art goes to artFolder ("" keeps none).
    WindowMprisPort(CPlayerDlg& window, const CString& artFolder);

    MprisStatus status() override;
    MprisTrack track() override;
    double positionSeconds() override;
    int volume() override;
    void setVolume(int volume) override;
    int entryCount() override;
    void run(MainCommand command) override;
    void skip(int entries) override;
    void seekTo(double seconds) override;
    void raise() override;
    // A library task under way (a scan's progress over the window) is asked to stop as its
    // Abort button asks, or waited for when it has none; the window closes once it has ended.
    void quit() override;

    // The row that entries Next commands (Previous for entries < 0) in a row reach from the
    // play index index of a playlist of count entries; -1 for an empty playlist.
    static int rowAfterSkip(int index, int entries, int count);
    // A song's length as the library holds it ("TLEN", milliseconds); 0 when it has none
    // that can be believed.
    static double libraryLength(const CString& tlen);

private:
    static constexpr int kQuitTries = 60;
    static constexpr int kQuitRetryMs = 50;

    void quit(int triesLeft);
    // The song's tags and art, read once for each file the player takes.
    void describe(const CString& file);

    CPlayerDlg& window_;
    TagTrackReader reader_;
    MprisArtCache art_;
    MprisTrack described_;
    bool quitting_ = false;
};
