#include "player/playback/WindowSessionPlayback.h"

#include "controls/window/WaitCursor.h"
#include "util/Logger.h"

int WindowSessionPlayback::loadPlaylist(const CString& name, CString& problems) {
    library_.playlist().removeAll();
    int result = -1;
    {
        const WaitCursor wait;
        // At start a file that cannot be read is no news worth a box: the log says why, and
        // the playlist stays empty. A FIFO, a device, a folder or a link in its place is
        // refused without waiting.
        CString unreadable;
        result = library_.loadOwnPlaylist(name, problems, unreadable);
        if (!unreadable.IsEmpty())
            logger.write("Resume: the playlist", name, "cannot be read:", unreadable);
        // The list shows the entries; the loop is not told, so nothing starts to play.
        commands_.updatePlaylistPostEdit();
    }
    commands_.playlistRestored(result <= 0);
    loop_.calcDuration();
    return result;
}

int WindowSessionPlayback::openRow() {
    if (loop_.quickPlayActive())
        return -1;
    switch (player_.playState()) {
        case WmpPlayer::kPlaying:
        case WmpPlayer::kPaused:
        case WmpPlayer::kReady:
            return loop_.playlistIndex();
        default:
            return -1;
    }
}

CString WindowSessionPlayback::openFile() {
    return player_.playState() == WmpPlayer::kUndefined ? CString() : player_.fileName();
}
