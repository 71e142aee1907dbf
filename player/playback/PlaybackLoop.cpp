#include "player/playback/PlaybackLoop.h"

#include <algorithm>
#include <cstdio>
#include <cstdlib>

#include "controls/window/AppMessages.h"
#include "util/FileUtil.h"
#include "util/Logger.h"
#include "util/Misc.h"
#include "util/NumberText.h"

namespace {

constexpr const char* kUnreadable = "File is unreadable ";

CString format(const char* pattern, long value) {
    char text[32];
    snprintf(text, sizeof text, pattern, value);
    return text;
}

// The song's length in seconds as the library and the player know it: the shorter one when
// both do (a header can claim more than the file holds), 0 when neither does.
double shortestLength(const CSong& song, double playerSeconds) {
    const double librarySeconds = PlaybackLoop::librarySeconds(song);
    if (librarySeconds > 0 && playerSeconds > 0)
        return std::min(librarySeconds, playerSeconds);
    return librarySeconds > 0 ? librarySeconds : playerSeconds;
}

}  // namespace

double PlaybackLoop::librarySeconds(const CSong& song) {
    const long milliseconds = atol(song.get("TLEN", 0).c_str());
    return milliseconds > 0 ? milliseconds / 1000.0 : 0;
}

PlaybackLoop::PlaybackLoop(WmpPlayer& player, PlaylistModel& playlist, PlayerView& view,
                           TimerHost& timers, const SecondsClock& clock, PlaybackSettings& settings,
                           TrackReader& reader, PictureFetcher* fetcher,
                           CommentsFetcher* comments)
    : player_(player),
      playlist_(playlist),
      view_(view),
      timers_(timers),
      settings_(settings),
      status_(view, timers, clock),
      directFetcher_(reader),
      directComments_(reader),
      comments_(comments ? *comments : directComments_),
      art_(view, fetcher ? *fetcher : directFetcher_),
      statusListens_(events_.listen(status_)),
      artListens_(events_.listen(art_)) {}

void PlaybackLoop::PlayLoop() {
    ScopeTrace trace("PlayLoop");
    // An entry is about to start with the comments being read for it.
    if (pendingStart_)
        return;
    int count = playlist_.entryCount();
    // The player went on into the prepared entry by itself: the loop follows it.
    const bool movedOn = player_.playState() == WmpPlayer::kTransitioning;
    if ((player_.isStopped() || movedOn) && count > 0 && !stoppedByUser_ && !(movedOn && paused_)) {
        advance(count);
    } else if (movedOn && count > 0) {
        // The song ended as the user stopped or paused it: the loop follows the player into
        // the next entry, which waits for Play.
        advance(count, 0, false);
    } else if (player_.isStopped() && quickPlayActive_) {
        quickPlayActive_ = 0;
        clearStatus();
        resetPosition();
        InputClose();
    } else if (movedOn) {
        InputClose();
    }
}

void PlaybackLoop::advance(int entryCount, double from, bool start) {
    const bool movedOn = player_.playState() == WmpPlayer::kTransitioning;
    dropPendingStart();
    playlistIndex_++;
    if (playlistIndex_ >= entryCount || playlistIndex_ < 0)
        playlistIndex_ = 0;
    SongPtr song = playlist_.entryAt(playlistIndex_);
    CString file = song ? song->get("FILE", 1) : CString();
    BOOL exists = !file.IsEmpty() && FileUtil::Exists(file);
    if (firstPlayLoop) {
        firstPlayLoop = false;
    } else {
        clearStatus();
        resetPosition();
        // The entry that plays on already is kept; anything else the player holds goes.
        if (!(movedOn && exists && file == player_.fileName()))
            InputClose();
    }
    view_.selectPlaylistRow(playlistIndex_);
    if (!exists) {
        entryFailed(false, file);
        return;
    }
    Start entry{song, file, from, start, movedOn};
    if (!settings_.replayGain() && !settings_.displayComments()) {
        startEntry(std::move(entry), "", 0.0);
        return;
    }
    // The tags are read away from this thread; the entry starts with the answer, unless the
    // user stopped or another start began meanwhile.
    const uint64_t ticket = ++startTicket_;
    pendingStart_ = std::move(entry);
    comments_.fetch(file, [this, ticket](const CString& comments, double gain) {
        if (ticket != startTicket_ || !pendingStart_)
            return;
        Start waiting = std::move(*pendingStart_);
        pendingStart_.reset();
        startEntry(std::move(waiting), comments, gain);
    });
}

void PlaybackLoop::dropPendingStart() {
    pendingStart_.reset();
    ++startTicket_;
}

void PlaybackLoop::startEntry(Start entry, const CString& comments, double gain) {
    const CString& file = entry.file;
    PlayingSong playing = PlayingSong::of(*entry.song);
    if (settings_.displayComments())
        playing.comments = comments;
    if (settings_.replayGain())
        applyReplayGain(gain);
    // A pause asked for while the comments were read holds once the song has started.
    const bool pauseAsked = paused_ && entry.start;
    double from = entry.from;
    const BOOL opened = player_.InputOpen(file.c_str());
    if (opened)
        events_.songChanged(playing);
    // Waits for Play where it stands (a file the player went on into is stopped first).
    if (opened && !entry.start && entry.movedOn)
        player_.stop();
    if (opened && from > 0) {
        // A place past the song's end (the file changed, or a length that lied when it was
        // stored) would end the song at once: it starts from its beginning instead.
        const double length = shortestLength(*entry.song, player_.durationSeconds());
        if (length > 0 && from >= length) {
            logger.write("Resume: the place", IntToString(static_cast<int>(from)) + " s",
                         "is past the end of", file + "; played from its start");
            from = 0;
        } else {
            player_.seekSeconds(from);
        }
    }
    if (opened && !entry.start) {
        stoppedByUser_ = 1;
        paused_ = 0;
        showPosition();
    }
    waitingForPlay_ = opened && !entry.start;
    // The next entry is made ready before this one starts: a short song must not end
    // before the player knows what follows it.
    if (opened)
        prepareNext();
    if (opened && (!entry.start || Play())) {
        mark(playlistIndex_);
        if (pauseAsked) {
            paused_ = 0;
            Pause();
        }
        return;
    }
    entryFailed(true, file);
}

void PlaybackLoop::entryFailed(bool exists, const CString& file) {
    mark(-1);
    const char* lead = exists ? "Unable to play " : kUnreadable;
    setStatus(view_.fitStatus(lead, FileUtil::BaseName(file)));
    view_.updateWindow();
    logger.write(lead + file);
    playTimer = timers_.SetTimer(kTimerNextEntry, kRetryMs);
}

void PlaybackLoop::tellUnreadable(const CString& file) {
    setStatus(view_.fitStatus(kUnreadable, FileUtil::BaseName(file)));
    view_.updateWindow();
}

void PlaybackLoop::resumeEntry(int row, double seconds, bool play) {
    const int count = playlist_.entryCount();
    if (row < 0 || row >= count)
        return;
    playlistIndex_ = row - 1;
    stoppedByUser_ = 0;
    paused_ = 0;
    if (player_.isStopped())
        advance(count, seconds, play);
}

bool PlaybackLoop::songShown() const {
    const long state = player_.playState();
    return state == WmpPlayer::kPlaying || state == WmpPlayer::kPaused ||
           state == WmpPlayer::kTransitioning || paused_ || waitingForPlay_;
}

void PlaybackLoop::mark(int row) {
    markedRow_ = row;
    view_.markPlayingRow(row);
}

void PlaybackLoop::prepareNext() {
    const long state = player_.playState();
    const int count = playlist_.entryCount();
    if (quickPlayActive_ || count == 0 ||
        (state != WmpPlayer::kPlaying && state != WmpPlayer::kPaused &&
         state != WmpPlayer::kReady && state != WmpPlayer::kTransitioning))
        return;
    const int next = playlistIndex_ + 1 >= count || playlistIndex_ + 1 < 0 ? 0 : playlistIndex_ + 1;
    SongPtr song = playlist_.entryAt(next);
    CString file = song ? song->get("FILE", 1) : CString();
    player_.prepareNext(!file.IsEmpty() && FileUtil::Exists(file) ? file.c_str() : "");
}

BOOL PlaybackLoop::Play() {
    ScopeTrace trace("Play");
    // The volume is set before the sound starts: set after, the first moments would play at
    // the volume the player had before and then jump.
    applyVolume();
    BOOL started = player_.play();
    if (started) {
        startPositionTimer();
        // The length is known once the file is open: the time shows from the start.
        showPosition();
    }
    return started;
}

void PlaybackLoop::Stop() {
    ScopeTrace trace("Stop");
    dropPendingStart();
    stopPositionTimer();
    resetPosition();
    player_.stop();
    view_.setPositionText("Stop", PlayerView::kCentre);
}

void PlaybackLoop::Pause() {
    waitingForPlay_ = false;
    ScopeTrace trace("Pause");
    applyVolume();
    stoppedByUser_ = 0;
    if (paused_) {
        // The second Pause resumes: the player and the position display go on together.
        paused_ = 0;
        if (player_.playState() == WmpPlayer::kPaused)
            player_.play();
        startPositionTimer();
        showPosition();
        prepareNext();
        return;
    }
    paused_ = 1;
    stopPositionTimer();
    player_.pause();
    view_.setPositionText("Pause", PlayerView::kCentre);
}

void PlaybackLoop::InputClose() {
    ScopeTrace trace("InputClose");
    dropPendingStart();
    player_.close();
    stopPositionTimer();
}

void PlaybackLoop::resetPosition() {
    ScopeTrace trace("resetPosition");
    view_.setPositionText("", PlayerView::kLeft);
    view_.setPositionSlider(0);
}

void PlaybackLoop::OnPlayButton() {
    waitingForPlay_ = false;
    ScopeTrace trace("OnPlayButton");
    if (player_.isPlaying() || pendingStart_)
        return;
    // Nothing is open (a start that resumed nothing, a resumed file that was gone, a song that
    // could not be played): Play starts the selected entry, else the first, as a double-click
    // would.
    const int count = playlist_.entryCount();
    if (player_.playState() == WmpPlayer::kUndefined && count > 0) {
        const int row = view_.selectedPlaylistRow();
        playlistIndex_ = (row >= 0 && row < count ? row : 0) - 1;
        stoppedByUser_ = 0;
        paused_ = 0;
        quickPlayActive_ = 0;
        advance(count);
        return;
    }
    Play();
    stoppedByUser_ = 0;
    paused_ = 0;
    prepareNext();
}

void PlaybackLoop::OnStopButton() {
    waitingForPlay_ = false;
    ScopeTrace trace("OnStopButton");
    Stop();
    stoppedByUser_ = 1;
    paused_ = 0;
}

void PlaybackLoop::OnNextSong() {
    waitingForPlay_ = false;
    ScopeTrace trace("OnNextSong");
    Stop();
    stoppedByUser_ = 0;
    paused_ = 0;
    PlayLoop();
}

void PlaybackLoop::OnPreviousSong() {
    waitingForPlay_ = false;
    ScopeTrace trace("OnPreviousSong");
    int index = playlistIndex_;
    if (index <= 0)
        index = view_.playlistRowCount();
    playlistIndex_ = index - 2;
    stoppedByUser_ = 0;
    paused_ = 0;
    OnNextSong();
}

void PlaybackLoop::OnFastForward() {
    ScopeTrace trace("OnFastForward");
    seekBy(1);
}

void PlaybackLoop::OnReverse() {
    ScopeTrace trace("OnReverse");
    seekBy(-1);
}

// A step of 5 % of the song's length (at least a second) from where it plays now. A step
// past the end ends the song, as its end would.
void PlaybackLoop::seekBy(int direction) {
    const double length = player_.durationSeconds();
    if (length <= 0)
        return;
    const double step = std::max(kMinSeekStepSeconds, length * kSeekStepPercent / 100.0);
    const double target = std::min(length, player_.positionSeconds() + direction * step);
    player_.seekSeconds(std::max(0.0, target));
    showPosition();
    events_.seeked(player_.positionSeconds());
}

void PlaybackLoop::OnMenuPlay() {
    ScopeTrace trace("OnMenuPlay");
    OnPlayButton();
}

void PlaybackLoop::OnMenuPause() {
    ScopeTrace trace("OnMenuPause");
    Pause();
}

void PlaybackLoop::OnPlayPause() {
    ScopeTrace trace("OnPlayPause");
    if (paused_ || player_.playState() == WmpPlayer::kPlaying)
        Pause();
    else
        OnMenuPlay();
}

void PlaybackLoop::OnMenuStop() {
    ScopeTrace trace("OnMenuStop");
    OnStopButton();
}

void PlaybackLoop::showPosition() {
    int position = 0, duration = 0, percent = 0;
    player_.progress(position, duration, percent);
    view_.setPositionSlider(percent);
    char text[64];
    snprintf(text, sizeof text, "%d:%02d / %d:%02d", position / 60, position % 60, duration / 60,
             duration % 60);
    if (!status_.messageShowing())
        view_.setPositionText(text, PlayerView::kCentre);
}

void PlaybackLoop::seekTo(int percent) {
    player_.seekPercent(percent);
    showPosition();
    events_.seeked(player_.positionSeconds());
}

void PlaybackLoop::seekToSlider() {
    seekTo(view_.positionSlider());
}

void PlaybackLoop::startPositionTimer() {
    stopPositionTimer();
    view_.setPositionRange(0, 100);
    positionTimer = timers_.SetTimer(kTimerPosition, kPositionMs);
}

void PlaybackLoop::stopPositionTimer() {
    if (positionTimer == 0)
        return;
    timers_.KillTimer(positionTimer);
    positionTimer = 0;
}

void PlaybackLoop::applyVolume() {
    player_.setVolume(view_.volumeSlider());
}

void PlaybackLoop::setVolume(int volume) {
    view_.setVolumeSlider(volume < 0 ? 0 : volume > 100 ? 100 : volume);
    volumeSet();
}

void PlaybackLoop::volumeSet() {
    applyVolume();
    events_.volumeChanged(view_.volumeSlider());
}

void PlaybackLoop::applyReplayGain(double gain) {
    if (!settings_.replayGain())
        return;
    int volume = static_cast<int>(settings_.replayGainMultiplier() * gain + baseVolume_);
    char line[128];
    snprintf(line, sizeof line, "VGA %u + (2*%f) = %d", static_cast<unsigned>(baseVolume_), gain,
             volume);
    logger.log(line);
    setVolume(volume);
}

void PlaybackLoop::OnVolumeUp() {
    ScopeTrace trace("OnVolumeUp");
    volumeKey(true);
}

void PlaybackLoop::OnVolumeDown() {
    ScopeTrace trace("OnVolumeDown");
    volumeKey(false);
}

void PlaybackLoop::volumeKey(bool up) {
    if (const int change = volumeKeys_.step(up); change != 0)
        setVolume(view_.volumeSlider() + change);
    showMessage(format("Volume %ld%%", view_.volumeSlider()));
}

void PlaybackLoop::killTimers() {
    stopPositionTimer();
    status_.stopMessageTimer();
}

void PlaybackLoop::calcDuration() {
    ScopeTrace trace("calcDuration");
    // The library keeps lengths in milliseconds, however short the song: they are summed
    // before the whole seconds are taken, so that many short songs add up to what they last.
    double milliseconds = 0;
    playlist_.forEachEntry([&milliseconds](const SongPtr& song) {
        if (song)
            milliseconds += librarySeconds(*song) * 1000.0;
    });
    const int total = static_cast<int>(std::min(milliseconds / 1000.0, 2147483647.0));
    playlistSeconds_ = total;
    CString title = "Playlist";
    int count = playlist_.entryCount();
    if (count > 0) {
        int hours = 0, minutes = 0, seconds = 0;
        char hms[kFormatHMSMaxBytes];
        FormatHMS(total, hours, minutes, seconds, hms);
        title += ": " + format("%ld", count) + ", " + hms;
    }
    view_.setPlaylistTitle(title);
    events_.entriesChanged(count);
}

void PlaybackLoop::onTimer(UINT_PTR id) {
    switch (id) {
        case kTimerNextEntry:
            timers_.KillTimer(playTimer);
            timers_.PostMessage(WM_APP_PLAYLOOP, 0, 0);
            break;
        case kTimerPosition:
            showPosition();
            break;
        case kTimerStatus:
            restoreStatus();
            break;
        default:
            break;
    }
}

LRESULT PlaybackLoop::OnPlayLoopMsg() {
    PlayLoop();
    return 0;
}

LRESULT PlaybackLoop::OnStatusTimeout() {
    restoreStatus();
    return 0;
}

LRESULT PlaybackLoop::OnVolumeSlider() {
    volumeSet();
    baseVolume_ = view_.volumeSlider();
    char text[16];
    snprintf(text, sizeof text, "%u%%", static_cast<unsigned>(baseVolume_));
    showMessage(text);
    return 0;
}

LRESULT PlaybackLoop::OnPositionSlider() {
    seekToSlider();
    showMessage(format("%ld", view_.positionSlider()) + "%");
    return 0;
}

void PlaybackLoop::OnPlayStateChangeWmp(long newState) {
    logger.log("OnPlayStateChangeWmp:" + format("%ld", newState) + ":" + player_.fileName());
    events_.stateChanged(newState);
    if (newState != WmpPlayer::kMediaEnded && newState != WmpPlayer::kTransitioning)
        return;
    if (playTimer != 0)
        timers_.KillTimer(playTimer);
    if (newState == WmpPlayer::kTransitioning) {
        // The next entry plays already: the lines and the mark follow it now, not a
        // moment later.
        playTimer = 0;
        PlayLoop();
        return;
    }
    playTimer = timers_.SetTimer(kTimerNextEntry, kAfterEndMs);
}

void PlaybackLoop::OnPositionChangeWmp(double, double) {
    logger.log("OnPositionChangeWmp:" + player_.fileName());
    showPosition();
}

// The player gave up on the file it was playing. It is stopped and closed, the status line
// says so, and the next entry is tried a second later, as for a file the loop could not
// open: a jukebox does not fall silent over one bad file.
void PlaybackLoop::stopAfterError(const char* what) {
    CString file = player_.fileName();
    logger.write(CString(what) + file);
    logger.write("Error:" + player_.logErrors());
    Stop();
    InputClose();
    mark(-1);
    setStatus(view_.fitStatus("Unable to play ", FileUtil::BaseName(file)));
    logger.write("Unable to play " + file);
    playTimer = timers_.SetTimer(kTimerNextEntry, kRetryMs);
}

void PlaybackLoop::OnMediaErrorWmp() {
    stopAfterError("Media Error Wmp:");
}

void PlaybackLoop::OnErrorWmp() {
    stopAfterError("Error Wmp:");
}

void PlaybackLoop::OnWarningWmp(long, long, const CString&) {
    stopAfterError("Warning Wmp:");
}

void PlaybackLoop::OnDeviceSyncErrorWmp() {
    logger.write("OnDeviceSyncErrorWmp:" + player_.fileName());
    logger.write("Error:" + player_.logErrors());
}

void PlaybackLoop::OnStatusChangeWmp() {
    logger.log("OnStatusChangeWmp:" + player_.statusText() + ":" + player_.fileName());
}

void PlaybackLoop::OnSwitchedToControlWmp() {
    logger.log("OnSwitchedToControlWmp:" + player_.fileName());
}

void PlaybackLoop::OnSwitchedToPlayerApplicationWmp() {
    logger.log("OnSwitchedToPlayerApplicationWmp:" + player_.fileName());
}

void PlaybackLoop::OnEndOfStreamWmp(long) {
    logger.log("OnEndOfStreamWmp:" + player_.fileName());
}

void PlaybackLoop::playRow(int row) {
    waitingForPlay_ = false;
    playlistIndex_ = row - 1;
    Stop();
    stoppedByUser_ = 0;
    paused_ = 0;  // the row plays: a pause before it is over
    PlayLoop();
}

void PlaybackLoop::playlistChanged() {
    // An entry taken up where an earlier run left it waits for Play, whatever is added.
    if (!waitingForPlay_)
        stoppedByUser_ = 0;
    calcDuration();
    view_.updateWindow();
    PlayLoop();
    prepareNext();
}

void PlaybackLoop::playlistCleared() {
    waitingForPlay_ = false;
    playlistIndex_ = -1;
    mark(-1);
    Stop();
    InputClose();
    resetPosition();
    clearStatus();
    stoppedByUser_ = 0;
}

void PlaybackLoop::restartFromTop() {
    Stop();
    playlistIndex_ = -1;
    PlayLoop();
}

void PlaybackLoop::entriesSwapped(int row) {
    const int before = playlistIndex_;
    playlistIndex_ = indexAfterSwap(playlistIndex_, row);
    if (markedRow_ == before && !quickPlayActive_)
        mark(playlistIndex_);
    prepareNext();
}

PlaylistDelete PlaybackLoop::entryDeleted(int row, int count) {
    const PlaylistDelete change = afterPlaylistDelete(row, playlistIndex_, count);
    if (change.restart)
        Stop();
    const int marked = markedRow_;
    if (change.restart || marked == row)
        mark(-1);
    else if (marked > row)
        mark(marked - 1);
    playlistIndex_ = change.playlistIndex;
    return change;
}

void PlaybackLoop::playlistEmptied() {
    clearStatus();
    stoppedByUser_ = 0;
}

void PlaybackLoop::quickPlay(const CString& file, const CString& statusText, const SongPtr& song) {
    waitingForPlay_ = false;
    const bool entryPlaying = !player_.isStopped();
    Stop();
    InputClose();
    mark(-1);
    const BOOL opened = player_.InputOpen(file.c_str());
    Play();
    applyVolume();
    if (opened) {
        PlayingSong playing;
        if (song)
            playing = PlayingSong::of(*song);
        playing.file = file;
        playing.description = statusText;
        playing.quick = true;
        events_.songChanged(playing);
    } else {
        setStatus(statusText);
    }
    quickPlayActive_ = 1;
    playlistIndex_ = indexAfterQuickPlay(playlistIndex_, entryPlaying);
}

void PlaybackLoop::restoreVolume(int volume) {
    setVolume(volume);
    baseVolume_ = volume;
}

int PlaybackLoop::indexAfterSwap(int playlistIndex, int row) {
    if (row <= 0)
        return playlistIndex;
    if (playlistIndex == row)
        return row - 1;
    if (playlistIndex == row - 1)
        return row;
    return playlistIndex;
}

int PlaybackLoop::indexAfterQuickPlay(int playlistIndex, bool entryPlaying) {
    // Stepping back makes the loop replay the interrupted entry once the quick song ends;
    // with nothing playing there is nothing to return to, and the step would skip an entry
    // (or leave the index below -1).
    return entryPlaying && playlistIndex >= 0 ? playlistIndex - 1 : playlistIndex;
}
