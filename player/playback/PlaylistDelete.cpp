/*
 * Works out the new play index and selection from numbers alone; stopping, restarting and
 * selecting are left to the caller.
 */
#include "player/playback/PlaylistDelete.h"

#include <algorithm>

PlaylistDelete afterPlaylistDelete(int row, int playlistIndex, int rowCountBefore) {
    PlaylistDelete out;
    out.playlistIndex = playlistIndex;
    if (row == playlistIndex) {
        out.restart = true;
        out.playlistIndex = row - 1;
    } else if (row < playlistIndex) {
        out.playlistIndex = playlistIndex - 1;
    }
    const int remaining = rowCountBefore - 1;
    // Of 5 rows, deleting row 4 selects 3, deleting row 2 selects 2 again.
    if (remaining > 0)
        out.selection = std::max(0, row >= remaining ? row - 1 : row);
    return out;
}
