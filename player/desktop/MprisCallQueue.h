// The calls of the desktop's media controls that make the player work (Next, Previous, Play,
// Pause, PlayPause, Stop, Seek, SetPosition and the Volume), held from their arrival on the
// bus until the window's next turn and then carried out together, so that a burst of thousands
// (a key held down on a phone, a script in a loop) costs the window what a few cost. The
// player ends where running the calls one by one would have left it, without the work of each:
// - Next and Previous are counted and make one move; the entries between are not opened.
// - Play, Pause, PlayPause and Stop are followed in thought from the state the player is in,
//   and the player is brought to the state they end in with at most three of the window's
//   commands: an even number of PlayPause on a playing song leaves it alone.
// - Seek and SetPosition are followed in thought over the song (from its position, within its
//   length, for its track id), and the song is moved once, to where they end. A Seek past the
//   end is a Next, as the desktop means it; the calls after it wait for the next turn, when the
//   song it led to is known.
// - Of the Volume calls only the last one before the last move and the last one after it are
//   set: the move's ReplayGain builds on the first, the second is what the slider ends at.
// Where the one-by-one result would need a song that was never opened, it is approximated: a
// Seek between two moves is dropped, since the later move starts its song from the start (a
// Seek past the end of that unopened song does not count as one more Next).
// User-interface thread.
#pragma once

#include <QString>
#include <deque>

#include "player/desktop/MprisPlayerPort.h"

struct MprisCall {
    enum class Kind {
        kNext,
        kPrevious,
        kPlay,
        kPause,  // pauses a playing song; unlike the window's Pause it never resumes one
        kPlayPause,
        kStop,
        kSeek,
        kSetPosition,
        kVolume,
    };
    Kind kind = Kind::kPlay;
    qlonglong microseconds = 0;  // kSeek: the offset; kSetPosition: the position
    QString trackId;             // kSetPosition: the song the position is meant for
    int volume = 0;              // kVolume: the slider's position, 0..100
};

class MprisCallQueue {
public:
    struct Outcome {
        int calls = 0;       // how many of the held calls were carried out
        bool moved = false;  // a Seek or SetPosition moved the song...
        double seconds = 0;  // ...to here
    };

    void add(const MprisCall& call) { calls_.push_back(call); }
    bool empty() const { return calls_.empty(); }
    size_t size() const { return calls_.size(); }

    // Carries the held calls out on port and forgets them; the calls after a Seek past the end
    // of a song stay held.
    Outcome run(MprisPlayerPort& port);

private:
    std::deque<MprisCall> calls_;
};
