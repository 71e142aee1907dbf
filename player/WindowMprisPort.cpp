#include "player/WindowMprisPort.h"

#include <QApplication>
#include <QDialog>
#include <QTimer>
#include <cctype>
#include <cerrno>
#include <cmath>
#include <cstdlib>

#include "controls/dialogs/CProgressDlg.h"
#include "controls/window/WorkBesideEvents.h"
#include "library/MusicLib.h"
#include "player/CPlayerDlg.h"
#include "util/Logger.h"

namespace {

// Longer than any song or recording: a length beyond it is a damaged tag.
constexpr double kLongestSeconds = 7 * 24 * 3600.0;

// A tag as the desktop gets it: the library's stand-in for a missing one, or blanks, are none.
CString tagValue(const SongPtr& song, const char* key) {
    const CString value = song->get(key, FALSE);
    CString trimmed = value;
    if (value == CSong::kUnknown || trimmed.Trim().IsEmpty())
        return CString();
    return value;
}

}  // namespace

WindowMprisPort::WindowMprisPort(CPlayerDlg& window, const CString& artFolder)
    : window_(window), art_(reader_, artFolder) {}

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
            return MprisStatus::kStopped;
    }
}

MprisTrack WindowMprisPort::track() {
    WmpPlayer* player = window_.player();
    // A closed player keeps the name of its last file: only an open one holds a song.
    if (!player || player->playState() == WmpPlayer::kUndefined || player->fileName().IsEmpty())
        return {};
    if (player->fileName() != described_.file)
        describe(player->fileName());
    MprisTrack track = described_;
    // The library measured the song from its frames; the engine believes a VBR header, which
    // can be minutes off. Its length serves only a song the library has none for.
    const double engineLength = player->durationSeconds();
    if (track.lengthSeconds <= 0 && std::isfinite(engineLength) && engineLength > 0 &&
        engineLength <= kLongestSeconds)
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

void WindowMprisPort::describe(const CString& file) {
    // The playlist's entry as the library knows it; a song played from outside the playlist
    // is read from its own tags.
    const SongList& playlist = window_.musicLib().playlist;
    SongPtr song;
    const int index = window_.loop() ? window_.loop()->playlistIndex() : -1;
    if (index >= 0 && index < playlist.count) {
        song = playlist.songAt(index);
        if (song && song->get("FILE", 0) != file)
            song = SongPtr();
    }
    for (SongListNode* node = playlist.first; !song && node; node = node->next)
        if (node->song && node->song->get("FILE", 0) == file)
            song = node->song;
    if (!song)
        song = mdb::MusicLib::createSongFromFile(file);
    described_ = MprisTrack();
    described_.file = file;
    // A song without a title goes by its file's name.
    const CString title = song ? tagValue(song, "TIT2") : CString();
    described_.title = CSong::shownTitle(title.IsEmpty() ? file : title, file);
    if (song) {
        described_.artist = tagValue(song, "TPE1");
        described_.album = tagValue(song, "TALB");
        described_.genre = tagValue(song, "TCON");
        described_.lengthSeconds = libraryLength(song->get("TLEN", 0));
    }
    described_.artFile = art_.pictureFor(file, described_.album);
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
    return window_.musicLib().playlist.count;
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
