// What deleting row `row` of the playlist list does to the play position. The playing entry
// is playlistIndex (-1: none yet); the play loop starts the entry after it next.
//  - The playing row itself: playback stops and the loop is run again from the row before,
//    so the entry moving into its place plays (the first one when the last was deleted).
//  - A row above the playing one: the entries below move up by one, and so does the index,
//    so the same song still plays next. (Leaving the index alone would skip a song.)
//  - A row below it: nothing changes.
#pragma once

struct PlaylistDelete {
    int playlistIndex = -1;
    bool restart = false;  // stop, then run the play loop
    int selection = -1;    // the row to select afterwards; -1 when no rows remain
};

PlaylistDelete afterPlaylistDelete(int row, int playlistIndex, int rowCountBefore);
