/*
 * Passes each playback setting straight through from the settings store, keeping no copy of its
 * own that could go stale.
 */
#include "player/playback/JVConfigPlaybackSettings.h"
#include "config/JVConfig.h"

int JVConfigPlaybackSettings::replayGain() {
    return config_.getReplayGain();
}

double JVConfigPlaybackSettings::replayGainMultiplier() {
    return config_.getReplayGainMultiplier();
}

int JVConfigPlaybackSettings::displayComments() {
    return config_.getDisplayComments();
}
