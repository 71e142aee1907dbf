// The playback heart of the main window: the play loop that walks the current playlist
// entry by entry (wrapping to the first after the last), the transport commands, the
// position display, the volume with its ReplayGain adjustment, the status line, the album
// art, the playlist's total play time, the window timers 1 to 3 and the player's events.
//
// The window owns this object and everything handed to its constructor, all of which
// outlive it. The window forwards its timers (onTimer), the messages WM_APP+3
// (OnPlayLoopMsg), WM_APP+9 (OnStatusTimeout), WM_APP+0x0F (OnVolumeSlider) and
// WM_APP+0x10 (OnPositionSlider), and makes this object the player's event sink.
//
// The road of a song: the loop opens and starts an entry; when the player reports state 8
// (media ended), timer 1 is set to 1 ms; its expiry posts WM_APP+3; the handler runs the
// loop again, which advances to the next entry. An entry that cannot be played is shown
// and logged, and the next one is tried a second later.
//
// The loop tells its listeners (events()) what changes as it goes: the player's state, the
// song it took up, the volume, a jump of the position and the number of entries. The status
// line and the album art are among them. When the settings want a song's comments or its
// ReplayGain, the entry is opened once the comments fetcher has read them; until then the
// loop waits for that answer and starts nothing else by itself.
//
// User-interface thread only.
#pragma once

#include <cstdint>
#include <optional>

#include "platform/CString.h"
#include "platform/WinTypes.h"
#include "player/mainwindow/AlbumArt.h"
#include "player/playback/CommentsFetcher.h"
#include "player/playback/PlaybackSettings.h"
#include "player/playback/PlayerEvents.h"
#include "player/playback/PlayerView.h"
#include "player/playback/PlaylistDelete.h"
#include "player/playback/PlaylistModel.h"
#include "player/mainwindow/SecondsClock.h"
#include "player/mainwindow/StatusLine.h"
#include "player/playback/TimerHost.h"
#include "player/playback/TrackReader.h"
#include "player/playback/VolumeKeys.h"
#include "player/playback/WmpEvents.h"
#include "player/playback/WmpPlayer.h"

class PlaybackLoop : public WmpEvents {
public:
    static constexpr UINT kAfterEndMs = 1;
    static constexpr UINT kRetryMs = 1000;
    static constexpr UINT kPositionMs = 1000;
    static constexpr int kDefaultVolume = 75;
    static constexpr int kSeekStepPercent = 5;
    static constexpr double kMinSeekStepSeconds = 1.0;

    // fetcher reads the album pictures, comments the comments with the track gain; either,
    // when null, reads at once through reader.
    PlaybackLoop(WmpPlayer& player, PlaylistModel& playlist, PlayerView& view, TimerHost& timers,
                 const SecondsClock& clock, PlaybackSettings& settings, TrackReader& reader,
                 PictureFetcher* fetcher = nullptr, CommentsFetcher* comments = nullptr);
    PlaybackLoop(const PlaybackLoop&) = delete;
    PlaybackLoop& operator=(const PlaybackLoop&) = delete;

    // One playback step: when the player is stopped, the playlist not empty and the user did
    // not stop, opens and starts the next entry.
    void PlayLoop();
    BOOL Play();
    void Stop();
    void Pause();
    void InputClose();
    void resetPosition();

    void OnPlayButton();
    void OnStopButton();
    void OnNextSong();
    void OnPreviousSong();
    void OnFastForward();
    void OnReverse();
    void OnMenuPlay();
    void OnMenuPause();
    // Pause while a song plays or waits paused (which resumes it), else Play.
    void OnPlayPause();
    void OnMenuStop();

    void showPosition();
    void seekTo(int percent);
    void seekToSlider();
    void startPositionTimer();
    void stopPositionTimer();

    void applyVolume();
    void setVolume(int volume);
    void applyReplayGain(double gain);
    // A volume key, pressed or repeating while held (see VolumeKeys); the status line shows
    // the volume while it changes.
    void OnVolumeUp();
    void OnVolumeDown();

    void setStatus(const CString& text) { status_.setStatus(text); }
    void showMessage(const CString& text) { status_.showMessage(text); }
    void clearStatus() { status_.clearStatus(); }
    void restoreStatus() { status_.restoreStatus(); }
    // Stops timers 2 and 3, as the window closes.
    void killTimers();

    // The playlist title: entry count and total play time.
    void calcDuration();
    void showAlbumArt(const CString& file, const CString& album) { art_.showAlbumArt(file, album); }
    AlbumArt& albumArt() { return art_; }
    // What the loop tells its listeners as the player changes.
    PlayerEvents& events() { return events_; }

    void onTimer(UINT_PTR id);
    LRESULT OnPlayLoopMsg();
    LRESULT OnStatusTimeout();
    LRESULT OnVolumeSlider();
    LRESULT OnPositionSlider();

    void OnErrorWmp() override;
    void OnMediaErrorWmp() override;
    void OnPlayStateChangeWmp(long newState) override;
    void OnPositionChangeWmp(double oldPosition, double newPosition) override;
    void OnWarningWmp(long type, long param, const CString& description) override;
    void OnDeviceSyncErrorWmp() override;
    void OnStatusChangeWmp() override;
    void OnSwitchedToControlWmp() override;
    void OnSwitchedToPlayerApplicationWmp() override;
    void OnEndOfStreamWmp(long result) override;

    // What the window does to the playlist, and what the loop makes of it.
    // Plays the entry at row from its start.
    void playRow(int row);
    // Entries were added or the playlist was replaced: the loop may play again, the total
    // time is counted anew, and a stopped player starts the next entry.
    void playlistChanged();
    // The playlist was emptied: the player is stopped and closed, the lines cleared.
    void playlistCleared();
    // The playlist was reordered: it is played again from its first entry.
    void restartFromTop();
    // Rows row and row - 1 swapped places: the play index stays on the entry it named.
    void entriesSwapped(int row);
    // Row was deleted from a playlist of count entries: what the window must do about the
    // selection and whether the loop must run again (posted by the window).
    PlaylistDelete entryDeleted(int row, int count);
    // The last entry was deleted.
    void playlistEmptied();
    // Tells the player which entry follows the one that plays, so that it can go on into it
    // without a pause; call after the playlist changed around the playing entry.
    void prepareNext();
    // Takes up the entry at row where an earlier run left it: opened, at seconds into it,
    // marked and selected; played when play, else waiting for Play.
    void resumeEntry(int row, double seconds, bool play);
    // Where the opened entry plays now, in seconds; 0 when nothing is opened.
    double playingSeconds() { return player_.positionSeconds(); }
    // Says in the status line that file cannot be read ("File is unreadable <name>"), as for
    // an entry that cannot be opened; nothing else changes.
    void tellUnreadable(const CString& file);
    // An entry was taken up to wait for Play (resumeEntry) and waits still.
    bool waitingForPlay() const { return waitingForPlay_; }
    // Plays a song that is not in the playlist; the playlist goes on after it. song is the
    // library's record of file, when it has one.
    void quickPlay(const CString& file, const CString& statusText, const SongPtr& song = {});
    // The user's volume as stored; it becomes the base of ReplayGain.
    void restoreVolume(int volume);

    // A song's length in seconds as the library holds it (in milliseconds); 0 when unknown.
    static double librarySeconds(const CSong& song);
    // The play index after rows row and row - 1 swap places.
    static int indexAfterSwap(int playlistIndex, int row);
    // The play index after a quick play started while entryPlaying told whether a playlist
    // entry was playing or paused.
    static int indexAfterQuickPlay(int playlistIndex, bool entryPlaying);

    // Whether the position line shows a song's time: one plays, is paused or waits for Play.
    bool songShown() const;
    int playlistIndex() const { return playlistIndex_; }
    bool stoppedByUser() const { return stoppedByUser_ != 0; }
    bool isPaused() const { return paused_ != 0; }
    bool quickPlayActive() const { return quickPlayActive_ != 0; }
    int baseVolume() const { return baseVolume_; }
    int playlistSeconds() const { return playlistSeconds_; }

private:
    // Opens the entry after the play index and starts it at from seconds; with start false
    // it waits there for Play. The comments and gain are fetched first when wanted.
    void advance(int entryCount, double from = 0, bool start = true);
    // The second half of advance: song (whose file exists) is opened with what was read.
    struct Start {
        SongPtr song;
        CString file;
        double from = 0;
        bool start = true;
        bool movedOn = false;  // the player went on into the entry by itself
    };
    void startEntry(Start entry, const CString& comments, double gain);
    // The entry could not be opened or played: said, logged, and the next tried later.
    void entryFailed(bool exists, const CString& file);
    // A start waiting for its comments is given up (the user stopped, or another began).
    void dropPendingStart();
    void seekBy(int direction);
    void volumeKey(bool up);
    // Marks row as the playing entry in the view and remembers it.
    void mark(int row);
    void stopAfterError(const char* what);
    // The volume slider's position went to the player and is told to the listeners.
    void volumeSet();

    WmpPlayer& player_;
    PlaylistModel& playlist_;
    PlayerView& view_;
    TimerHost& timers_;
    PlaybackSettings& settings_;
    PlayerEvents events_;
    StatusLine status_;
    VolumeKeys volumeKeys_;
    DirectPictureFetcher directFetcher_;
    DirectCommentsFetcher directComments_;
    CommentsFetcher& comments_;
    AlbumArt art_;
    PlayerEvents::Subscription statusListens_;
    PlayerEvents::Subscription artListens_;
    uint64_t startTicket_ = 0;  // the start whose comments are awaited
    // The entry whose tags are being read; it stays on this thread, since its song's count of
    // references is not shared with the reading thread.
    std::optional<Start> pendingStart_;
    UINT_PTR playTimer = 0;
    UINT_PTR positionTimer = 0;
    bool firstPlayLoop = true;
    int playlistIndex_ = -1;
    BOOL stoppedByUser_ = 0;
    BOOL paused_ = 0;
    BOOL quickPlayActive_ = 0;
    int baseVolume_ = kDefaultVolume;
    int playlistSeconds_ = 0;
    int markedRow_ = -1;
    bool waitingForPlay_ = false;  // an entry was opened to wait for Play (resumeEntry)
};
