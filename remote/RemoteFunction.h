// The 26 remote functions, numbered as everywhere in the program: key table slots, the
// receivers' registry value names "%03d" and the index a receiver hands to its window.
#pragma once

#include <array>

enum RemoteFunction {
    kRemoteUp,
    kRemoteDown,
    kRemoteLeft,
    kRemoteRight,
    kRemoteSelect,
    kRemoteMenu,
    kRemoteExit,
    kRemoteDelete,
    kRemoteVolUp,
    kRemoteVolDown,
    kRemotePageUp,
    kRemotePageDown,
    kRemotePlay,
    kRemotePause,
    kRemoteStop,
    kRemoteNext,
    kRemotePrev,
    kRemoteFastForward,
    kRemoteRewind,
    kRemoteAlphaUp,
    kRemoteAlphaDown,
    kRemoteRandom,
    kRemoteShuffle,
    kRemoteClear,
    kRemoteLoad,
    kRemoteSave,
    kRemoteFunctionCount
};

// The function's name as the Remote page's buttons show it and the key table stores it.
inline constexpr std::array<const char*, kRemoteFunctionCount> kRemoteFunctionNames = {
    "Up",     "Down",     "Left",     "Right",  "Select",  "Menu",  "Exit", "Delete", "Vol Up",
    "Vol Dn", "Pg Up",    "Pg Dn",    "Play",   "Pause",   "Stop",  "Next", "Prev",   "FFwd",
    "Rev",    "Alpha Up", "Alpha Dn", "Random", "Shuffle", "Clear", "Load", "Save"};

// Whether a held key's repeats act again and again (the moves and the volume keys), rather than
// once for the press as the other keys do. The key-suppress time guards only the others.
constexpr bool repeatsWhileHeld(int function) {
    switch (function) {
        case kRemoteUp:
        case kRemoteDown:
        case kRemoteLeft:
        case kRemoteRight:
        case kRemotePageUp:
        case kRemotePageDown:
        case kRemoteVolUp:
        case kRemoteVolDown:
            return true;
        default:
            return false;
    }
}
