/*
 * Looks up the hint text for a control's message by its offset from WM_APP. Two answers depend on
 * the arguments, the web address and the random button's text; the others are fixed strings.
 */
#include "player/mainwindow/HintTable.h"

#include <string>

#include "controls/window/AppMessages.h"

namespace HintTable {

CString text(UINT message, bool playlistHasEntries, const CString& webAddress) {
    // The subtraction is unsigned, so a message below WM_APP wraps to a very large number and ends
    // in the default case instead of matching an entry.
    switch (message - WM_APP) {
        case 0x1F:
            return webAddress;
        case 0x20:
            return "Shuffle playlist";
        case 0x21:
            // Loading adds the saved playlist's songs to what is queued already.
            return "Add a saved playlist to the playlist";
        case 0x22:
            return "Clear playlist";
        case 0x23:
            return "Save playlist";
        case 0x24:
            // One button has two actions, so the text follows the state of the playlist. For an
            // empty one the number comes from kRandomSongs, giving "Add 100 random songs".
            if (playlistHasEntries)
                return "Randomize playlist";
            return "Add " + std::to_string(kRandomSongs) +
                   " random songs to playlist from selected Genre";
        case 0x25:
            return "Play";
        case 0x26:
            return "Stop";
        case 0x27:
            return "Pause";
        case 0x28:
            return "Play previous song in playlist";
        case 0x29:
            return "Play next song in playlist";
        case 0x2A:
            return "Volume";
        case 0x2B:
            return "Progress";
        case 0x2C:
            return "Menu: Settings, Options, Help";
        case 0x2D:
            return "Minimize";
        case 0x2E:
            return "Maximize";
        case 0x2F:
            return "Restore";
        case 0x30:
            return "Exit";
        case 0x31:
            return "Search";
        case 0x32:
            return "Clear search results";
        case 0x33:
            return "Close Search";
        default:
            return "";
    }
}

}  // namespace HintTable
