// The settings the play loop follows, read each time they are needed so that a change made
// in the settings sheet holds from the next track on.
#pragma once

class PlaybackSettings {
public:
    virtual ~PlaybackSettings() = default;
    virtual int replayGain() = 0;
    virtual double replayGainMultiplier() = 0;
    virtual int displayComments() = 0;
};
