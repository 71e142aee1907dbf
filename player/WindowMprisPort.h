// The main window as the desktop's media controls reach it (MprisPlayerPort): the player's
// state and song, the volume slider, and the window's own commands, so that a call from the
// bus runs as the Alt keys, the seek keys and the volume slider do. A call that comes while
// the library is read beside the event loop waits for it, as a remote's key does.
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
    void seekTo(double seconds) override;
    void raise() override;
    void quit() override { quit(kQuitTries); }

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
};
