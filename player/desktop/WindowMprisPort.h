// The main window as the desktop's media controls reach it (MprisPlayerPort): the player's
// state and song, the volume slider, and the window's own commands, so that a call from the
// bus runs as the Alt keys, the seek keys and the volume slider do. A call that comes while
// the library is read beside the event loop waits for it, as a remote's key does. The song's
// tags and length are the library's: a tag it lacks is left out rather than sent as the
// library's " unknown", and the engine's length serves only a song the library has none for.
//
// The port listens to the play loop (PlayerEvents) and tells the service what changed. A song
// the loop takes up is described on a thread of the port's own (LatestJobThread): its picture
// is kept for the desktop there, and a song the library does not hold has its tags read there,
// never on the user-interface thread. Until the description comes the player shows the song
// before and nothing is announced (songPending), so that the desktop hears of the new song
// once, whole, with the state it plays in.
// User-interface thread, but for the description's thread.
#pragma once

#include <functional>

#include "library/CSong.h"
#include "player/playback/LatestJobThread.h"
#include "player/desktop/MprisArtCache.h"
#include "player/desktop/MprisPlayerPort.h"
#include "player/playback/PlayerEvents.h"
#include "player/playback/TagTrackReader.h"

class CPlayerDlg;

class WindowMprisPort : public MprisPlayerPort, public PlayerEvents::Listener {
public:
    // The tags of a file the library does not hold; called on the port's thread.
    using TagRead = std::function<SongPtr(const CString& file)>;

    // window outlives the port; the art goes to artFolder ("" keeps none). pictures (null: the
    // tag library) and readTags (null: the library's reading of a file) are used on the
    // port's thread only, and must outlive the port.
    WindowMprisPort(CPlayerDlg& window, const CString& artFolder, TrackReader* pictures = nullptr,
                    TagRead readTags = nullptr);
    ~WindowMprisPort() override;
    WindowMprisPort(const WindowMprisPort&) = delete;
    WindowMprisPort& operator=(const WindowMprisPort&) = delete;

    void setListener(MprisPortListener* listener) override { listener_ = listener; }
    bool songPending() override { return !awaited_.IsEmpty(); }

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
    // The song as the desktop is told of it, from the tags song carries; without its art.
    static MprisTrack trackOf(const PlayingSong& song);

    // PlayerEvents::Listener.
    void stateChanged(long) override { changed(); }
    void songChanged(const PlayingSong& song) override;
    void volumeChanged(int) override { changed(); }
    void seeked(double) override;
    void entriesChanged(int) override { changed(); }

private:
    static constexpr int kQuitTries = 60;
    static constexpr int kQuitRetryMs = 50;

    void quit(int triesLeft);
    void changed();
    // On the port's thread: the song's tags (read when the library does not hold it) and art.
    MprisTrack describe(PlayingSong song);
    void described(const MprisTrack& track);

    CPlayerDlg& window_;
    TagTrackReader ownReader_;
    MprisArtCache art_;  // the port's thread only
    TagRead readTags_;   // the port's thread only
    PlayerEvents::Subscription listening_;
    MprisPortListener* listener_ = nullptr;
    MprisTrack described_;
    CString awaited_;  // the file whose description is awaited, "" for none
    bool quitting_ = false;
    // Last: it goes first, waiting for a description under way, which uses the members above.
    LatestJobThread describer_;
};
