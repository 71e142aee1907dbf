#include "player/WindowMprisPort.h"

#include <QApplication>
#include <QDialog>
#include <QTimer>
#include <cstdlib>

#include "controls/window/WorkBesideEvents.h"
#include "library/MusicLib.h"
#include "player/CPlayerDlg.h"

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
    const double length = player->durationSeconds();
    if (length > 0)
        track.lengthSeconds = length;
    return track;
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
    const CString title = song ? song->get("TIT2", 0) : CString();
    described_.title = CSong::shownTitle(title.IsEmpty() ? file : title, file);
    if (song) {
        described_.artist = song->get("TPE1", 0);
        described_.album = song->get("TALB", 0);
        described_.genre = song->get("TCON", 0);
        // The library keeps lengths in milliseconds, older records in seconds.
        const int length = atoi(song->get("TLEN", 0).c_str());
        described_.lengthSeconds = length > 999 ? length / 1000.0 : length;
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

void WindowMprisPort::seekTo(double seconds) {
    if (WorkBesideEvents::holdWhileBusy(&window_, [this, seconds] { seekTo(seconds); }))
        return;
    PlaybackLoop* loop = window_.loop();
    WmpPlayer* player = window_.player();
    if (!loop || !player || player->durationSeconds() <= 0)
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

// A desktop's Quit ends the run even while a box or the settings are open over the window:
// each one is cancelled as Esc would, and the window closes once none is left (or, should a
// box refuse to go, after a few seconds all the same).
void WindowMprisPort::quit(int triesLeft) {
    QWidget* modal = QApplication::activeModalWidget();
    if (modal && modal != static_cast<QWidget*>(&window_) && triesLeft > 0) {
        if (auto* dialog = qobject_cast<QDialog*>(modal))
            dialog->reject();
        else
            modal->close();
        QTimer::singleShot(kQuitRetryMs, &window_, [this, triesLeft] { quit(triesLeft - 1); });
        return;
    }
    window_.close();
}
