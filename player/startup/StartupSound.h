// The start-up sound: "Jukovant.wav" of the resource folder, played once through an engine
// of its own, beside the player's. Every failure (no file, no engine, no audio device, a
// file that is not a sound) is ignored: the program starts silently. The engine is released
// as soon as the sound has ended.
//
// User-interface thread; the wake function follows the PlaybackEngine contract.
#pragma once

#include <memory>

#include "platform/CString.h"
#include "platform/PlaybackEngine.h"
#include "platform/WinTypes.h"

class StartupSound {
public:
    static constexpr const char* kFileName = "Jukovant.wav";

    StartupSound(std::unique_ptr<PlaybackEngine> engine, PlaybackEngine::WakeFunction wake);

    // "Jukovant.wav" in the resource folder.
    static CString defaultPath();

    // Starts the sound when the file exists; 1 when it plays.
    BOOL play(const CString& path);
    // Call after each wake of the engine.
    void drainEvents();
    // Whether the sound still holds its engine.
    bool playing() const { return engine_ != nullptr; }

private:
    std::unique_ptr<PlaybackEngine> engine_;
    PlaybackEngine::WakeFunction wake_;
};
