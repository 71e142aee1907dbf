#include "player/desktop/MprisCallQueue.h"

#include <algorithm>
#include <optional>
#include <vector>

#include "player/desktop/MprisProperties.h"

namespace {

using Kind = MprisCall::Kind;

enum class Transport { kStopped, kPlaying, kPaused };

Transport transportOf(MprisStatus status) {
    switch (status) {
        case MprisStatus::kPlaying:
            return Transport::kPlaying;
        case MprisStatus::kPaused:
            return Transport::kPaused;
        case MprisStatus::kStopped:
            break;
    }
    return Transport::kStopped;
}

// Where the song a run of calls works on stands, as the calls move it.
class SongInThought {
public:
    SongInThought(const MprisTrack& track, double position)
        : file_(track.file), length_(track.lengthSeconds), position_(position) {}

    // Follows a Seek or a SetPosition; false for a Seek past the end, which is a Next. A call
    // the song cannot take (no song, no length, another song's id, a position outside it)
    // leaves it where it is, as it would alone.
    bool follow(const MprisCall& call) {
        if (call.kind == Kind::kSeek) {
            if (file_.IsEmpty() || length_ <= 0)
                return true;
            const double target = position_ + static_cast<double>(call.microseconds) / 1e6;
            if (target > length_)
                return false;
            position_ = std::max(0.0, target);
            moved_ = true;
            return true;
        }
        if (!file_.IsEmpty() && call.trackId == mpris::trackId(file_) && call.microseconds >= 0 &&
            call.microseconds <= mpris::microseconds(length_)) {
            position_ = static_cast<double>(call.microseconds) / 1e6;
            moved_ = true;
        }
        return true;
    }
    // Stop takes the song back to its start by itself.
    void rewind() {
        position_ = 0;
        moved_ = false;
    }
    bool moved() const { return moved_; }
    double position() const { return position_; }

private:
    CString file_;
    double length_;
    double position_;
    bool moved_ = false;
};

bool isMove(Kind kind) {
    return kind == Kind::kNext || kind == Kind::kPrevious;
}

bool isPosition(Kind kind) {
    return kind == Kind::kSeek || kind == Kind::kSetPosition;
}

// Brings the player from the state from to the state to with the window's commands; stopped
// says a Stop came first, which also takes the song back to its start.
void reach(MprisPlayerPort& port, Transport from, Transport to, bool stopped) {
    if (stopped) {
        port.run(MainCommand::kStop);
        from = Transport::kStopped;
    }
    if (to == from || to == Transport::kStopped)
        return;
    if (from != Transport::kPlaying)
        port.run(MainCommand::kPlay);
    // The window's Pause resumes a paused song: it goes only to one that plays, and a song
    // that would not start is not paused either.
    if (to == Transport::kPaused && port.status() == MprisStatus::kPlaying)
        port.run(MainCommand::kPause);
}

}  // namespace

MprisCallQueue::Outcome MprisCallQueue::run(MprisPlayerPort& port) {
    Outcome outcome;
    if (calls_.empty())
        return outcome;
    const std::vector<MprisCall> calls(calls_.begin(), calls_.end());
    calls_.clear();

    // The moves, and what comes before the last of them: only a Volume outlives a move (its
    // ReplayGain builds on it). A Seek on the song held now can itself be a move.
    int entries = 0;
    bool anyMove = false;
    size_t tail = 0;  // the first call after the last move
    std::optional<int> volumeBefore;
    {
        SongInThought held(port.track(), port.positionSeconds());
        for (size_t i = 0; i < calls.size(); ++i) {
            const MprisCall& call = calls[i];
            bool move = isMove(call.kind);
            if (!anyMove && isPosition(call.kind))
                move = !held.follow(call);
            else if (!anyMove && call.kind == Kind::kStop)
                held.rewind();
            if (move) {
                entries += call.kind == Kind::kPrevious ? -1 : 1;
                anyMove = true;
                tail = i + 1;
            }
        }
        for (size_t i = 0; i < tail; ++i) {
            if (calls[i].kind == Kind::kVolume)
                volumeBefore = calls[i].volume;
        }
    }
    if (volumeBefore)
        port.setVolume(*volumeBefore);
    if (anyMove)
        port.skip(entries);

    // The calls after the last move, followed from where the move left the player, up to a
    // Seek past the end of its song.
    const Transport start = transportOf(port.status());
    Transport state = start;
    bool stopped = false;
    bool pastEnd = false;
    std::optional<int> volumeAfter;
    SongInThought song(port.track(), port.positionSeconds());
    size_t end = tail;
    for (; end < calls.size() && !pastEnd; ++end) {
        const MprisCall& call = calls[end];
        switch (call.kind) {
            case Kind::kPlay:
                state = Transport::kPlaying;
                break;
            case Kind::kPause:
                if (state == Transport::kPlaying)
                    state = Transport::kPaused;
                break;
            case Kind::kPlayPause:
                state = state == Transport::kPlaying ? Transport::kPaused : Transport::kPlaying;
                break;
            case Kind::kStop:
                state = Transport::kStopped;
                stopped = true;
                song.rewind();
                break;
            case Kind::kSeek:
            case Kind::kSetPosition:
                pastEnd = !song.follow(call);
                break;
            case Kind::kVolume:
                volumeAfter = call.volume;
                break;
            case Kind::kNext:
            case Kind::kPrevious:
                break;  // none after the last move
        }
    }
    reach(port, start, state, stopped);
    if (song.moved() && !pastEnd) {
        port.seekTo(song.position());
        outcome.moved = true;
        outcome.seconds = song.position();
    }
    if (volumeAfter)
        port.setVolume(*volumeAfter);
    if (pastEnd)
        port.skip(1);
    // Calls that came while the port worked (a box's own loop) go after those held back.
    calls_.insert(calls_.begin(), calls.begin() + static_cast<std::ptrdiff_t>(end), calls.end());
    outcome.calls = static_cast<int>(end);
    return outcome;
}
