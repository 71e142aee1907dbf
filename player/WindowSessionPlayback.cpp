#include "player/WindowSessionPlayback.h"

#include <fstream>

#include "controls/window/WaitCursor.h"
#include "util/FileUtil.h"

int WindowSessionPlayback::loadPlaylist(const CString& name, CString& problems) {
    library_.playlist.removeAll();
    int result = -1;
    {
        const WaitCursor wait;
        // The library's load says in a box that a file cannot be read; at start that is no
        // news worth a box (the caller logs it), so such a file is not handed to it.
        const CString path = library_.playlistPath(name);
        if (FileUtil::Exists(path) && !FileUtil::IsDirectory(path) && std::ifstream(path.str()))
            result = library_.loadPlaylist(name, problems);
        // The list shows the entries; the loop is not told, so nothing starts to play.
        commands_.updatePlaylistPostEdit();
    }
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
