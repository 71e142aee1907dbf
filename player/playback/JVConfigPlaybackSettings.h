#pragma once

#include "player/playback/PlaybackSettings.h"

class JVConfig;

// The settings sheet's values; the sheet outlives this view and has its pages added.
class JVConfigPlaybackSettings : public PlaybackSettings {
public:
    explicit JVConfigPlaybackSettings(JVConfig& config) : config_(config) {}
    int replayGain() override;
    double replayGainMultiplier() override;
    int displayComments() override;

private:
    JVConfig& config_;
};
