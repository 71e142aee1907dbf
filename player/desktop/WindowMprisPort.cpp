#include "player/desktop/WindowMprisPort.h"

#include <QApplication>
#include <QDialog>
#include <QTimer>
#include <cctype>
#include <cerrno>
#include <cmath>
#include <cstdlib>
#include <utility>

#include "controls/dialogs/CProgressDlg.h"
#include "controls/window/WorkBesideEvents.h"
#include "library/MusicLib.h"
#include "player/mainwindow/CPlayerDlg.h"
#include "util/Logger.h"

namespace {

// Longer than any song or recording: a length beyond it is a damaged tag.
constexpr double kLongestSeconds = 7 * 24 * 3600.0;

// A tag as the desktop gets it: the library's stand-in for a missing one, or blanks, are none.
CString tagValue(const CString& value) {
    CString trimmed = value;
    if (value == CSong::kUnknown || trimmed.Trim().IsEmpty())
        return CString();
    return value;
}

}  // namespace

WindowMprisPort::WindowMprisPort(CPlayerDlg& window, const CString& artFolder,
                                 TrackReader* pictures, TagRead readTags)
    : window_(window),
      art_(pictures ? *pictures : ownReader_, artFolder),
      readTags_(readTags ? std::move(readTags) : TagRead(&mdb::MusicLib::createSongFromFile)) {
    PlaybackLoop* loop = window_.loop();
    if (!loop)
        return;
    listening_ = loop->events().listen(*this);
    // A song taken up before the port was made: the playlist's entry when it is the one,
    // else the file alone.
    WmpPlayer* player = window_.player();
    if (!player || player->playState() == WmpPlayer::kUndefined || player->fileName().IsEmpty())
        return;
    PlayingSong song;
    const SongList& playlist = window_.musicLib().playlist();
    const int index = loop->playlistIndex();
    if (index >= 0 && index < playlist.count)
        if (const SongPtr entry = playlist.songAt(index);
            entry && entry->get("FILE", FALSE) == player->fileName())
            song = PlayingSong::of(*entry);
    song.file = player->fileName();
    songChanged(song);
}

WindowMprisPort::~WindowMprisPort() = default;

MprisStatus WindowMprisPort::status() {
    WmpPlayer* player = window_.player();
    if (!player)
        return MprisStatus::kStopped;
    switch (player->playState()) {
        case WmpPlayer::kPlaying:
        case WmpPlayer::kTransitioning:
            return MprisStatus::kPlaying;
        case WmpPlayer::kPaused:
            return MprisStatus::kPaused;
        default:
            // A song taken up at the start waits for Play where it stood: paused there, as
            // Play goes on from it.
            if (window_.loop() && window_.loop()->waitingForPlay())
                return MprisStatus::kPaused;
            return MprisStatus::kStopped;
    }
}

MprisTrack WindowMprisPort::track() {
    WmpPlayer* player = window_.player();
    // A closed player keeps the name of its last file: only an open one holds a song.
    if (!player || player->playState() == WmpPlayer::kUndefined || player->fileName().IsEmpty())
        return {};
    MprisTrack track = described_;
    // The library measured the song from its frames; the engine believes a VBR header, which
    // can be minutes off. Its length serves only a song the library has none for.
    const double engineLength = player->durationSeconds();
    if (track.file == player->fileName() && track.lengthSeconds <= 0 &&
        std::isfinite(engineLength) && engineLength > 0 && engineLength <= kLongestSeconds)
        track.lengthSeconds = engineLength;
    return track;
}

double WindowMprisPort::libraryLength(const CString& tlen) {
    const char* text = tlen.c_str();
    char* end = nullptr;
    errno = 0;
    const long long milliseconds = std::strtoll(text, &end, 10);
    while (end && std::isspace(static_cast<unsigned char>(*end))) ++end;
    // Milliseconds throughout, however small: 800 is 0.8 s.
    if (end == text || *end != '\0' || errno == ERANGE || milliseconds <= 0)
        return 0;
    const double seconds = static_cast<double>(milliseconds) / 1000.0;
    return seconds <= kLongestSeconds ? seconds : 0;
}

MprisTrack WindowMprisPort::trackOf(const PlayingSong& song) {
    MprisTrack track;
    track.file = song.file;
    // A song without a title goes by its file's name.
    const CString title = tagValue(song.title);
    track.title = CSong::shownTitle(title.IsEmpty() ? song.file : title, song.file);
    track.artist = tagValue(song.artist);
    track.album = tagValue(song.album);
    track.genre = tagValue(song.genre);
    track.lengthSeconds = libraryLength(song.length);
    return track;
}

void WindowMprisPort::songChanged(const PlayingSong& song) {
    awaited_ = song.file;
    if (song.file.IsEmpty()) {
        described({});
        return;
    }
    describer_.post([this, song]() -> LatestJobThread::Answer {
        const MprisTrack track = describe(song);
        return [this, track] { described(track); };
    });
}

MprisTrack WindowMprisPort::describe(PlayingSong song) {
    if (!song.known) {
        // A song the library does not hold (a quick play): its own tags.
        if (const SongPtr read = readTags_(song.file)) {
            const CString file = song.file;
            song = PlayingSong::of(*read);
            song.file = file;
        }
    }
    MprisTrack track = trackOf(song);
    track.artFile = art_.pictureFor(song.file, track.album);
    return track;
}

void WindowMprisPort::described(const MprisTrack& track) {
    // A description that a newer song overtook is not shown.
    if (track.file != awaited_)
        return;
    awaited_ = "";
    described_ = track;
    changed();
}

void WindowMprisPort::changed() {
    if (listener_)
        listener_->playerChanged();
}

void WindowMprisPort::seeked(double) {
    if (listener_)
        listener_->positionJumped();
}

double WindowMprisPort::positionSeconds() {
    return window_.loop() ? window_.loop()->playingSeconds() : 0;
}

int WindowMprisPort::volume() {
    return window_.volumeSlider();
}

void WindowMprisPort::setVolume(int volume) {
    // The slider placed and its move told to the window, as a drag of the knob does.
    window_.controls().volumeSlider()->setPos(volume, TRUE);
}

int WindowMprisPort::entryCount() {
    return window_.musicLib().playlist().count;
}

void WindowMprisPort::run(MainCommand command) {
    if (WorkBesideEvents::holdWhileBusy(&window_, [this, command] { run(command); }))
        return;
    window_.runCommand(command);
}

void WindowMprisPort::skip(int entries) {
    if (WorkBesideEvents::holdWhileBusy(&window_, [this, entries] { skip(entries); }))
        return;
    PlaybackLoop* loop = window_.loop();
    if (!loop)
        return;
    const int count = entryCount();
    if (count == 0) {
        // Nothing to move to: Next only stops what plays (a song opened from outside).
        window_.runCommand(MainCommand::kNextSong);
        return;
    }
    // Next ends a pause; the window's Stop does so without a sound before the move.
    if (loop->isPaused())
        window_.runCommand(MainCommand::kStop);
    loop->playRow(rowAfterSkip(loop->playlistIndex(), entries, count));
}

int WindowMprisPort::rowAfterSkip(int index, int entries, int count) {
    if (count <= 0)
        return -1;
    // Off the playlist (before its first song) Next starts at the first entry and Previous
    // at the last, as though the loop stood just before the first or on it.
    long long from = index;
    if (index < 0 || index >= count)
        from = entries > 0 ? -1 : 0;
    const long long row = (from + entries) % count;
    return static_cast<int>(row < 0 ? row + count : row);
}

void WindowMprisPort::seekTo(double seconds) {
    if (WorkBesideEvents::holdWhileBusy(&window_, [this, seconds] { seekTo(seconds); }))
        return;
    PlaybackLoop* loop = window_.loop();
    WmpPlayer* player = window_.player();
    // Any song with a length can be moved in, as CanSeek tells the desktop.
    if (!loop || !player || track().lengthSeconds <= 0)
        return;
    // As the seek keys move it: the player goes there and the position line follows.
    player->seekSeconds(seconds);
    loop->showPosition();
}

void WindowMprisPort::raise() {
    window_.setWindowState(window_.windowState() & ~Qt::WindowMinimized);
    window_.show();
    window_.raise();
    window_.activateWindow();
}

void WindowMprisPort::quit() {
    if (quitting_)
        return;
    quitting_ = true;
    quit(kQuitTries);
}

// A desktop's Quit ends the run even while a box or the settings are open over the window:
// each one is cancelled as Esc would, and the window closes once none is left (or, should a
// box refuse to go, after a few seconds all the same). A library task is never left running
// behind a closed window, where its summary would stand alone: its progress is asked to stop
// as its Abort button asks (a task without one is waited for), and the boxes that follow it
// are cancelled in turn.
void WindowMprisPort::quit(int triesLeft) {
    if (WorkBesideEvents::holdWhileBusy(&window_, [this, triesLeft] { quit(triesLeft); }))
        return;
    QWidget* modal = QApplication::activeModalWidget();
    if (modal && modal != static_cast<QWidget*>(&window_)) {
        if (auto* progress = qobject_cast<CProgressDlg*>(modal)) {
            if (progress->allowAbort && !progress->aborted.load()) {
                logger.write(
                    "MPRIS Quit: the library task is asked to stop; the window closes "
                    "once it has");
                progress->abort();
            }
            QTimer::singleShot(kQuitRetryMs, &window_, [this, triesLeft] { quit(triesLeft); });
            return;
        }
        if (triesLeft > 0) {
            if (auto* dialog = qobject_cast<QDialog*>(modal))
                dialog->reject();
            else
                modal->close();
            QTimer::singleShot(kQuitRetryMs, &window_, [this, triesLeft] { quit(triesLeft - 1); });
            return;
        }
    }
    window_.close();
}
