/*
 * Plays one sound through an engine that is held only while needed: play() drops it on failure,
 * drainEvents() at the end, and a null engine_ makes both do nothing.
 */
#include "player/startup/StartupSound.h"

#include "platform/Paths.h"
#include "util/FileUtil.h"
#include "util/Logger.h"

StartupSound::StartupSound(std::unique_ptr<PlaybackEngine> engine,
                           PlaybackEngine::WakeFunction wake)
    : engine_(std::move(engine)), wake_(std::move(wake)) {}

CString StartupSound::defaultPath() {
    CString folder = platform::resourceDir();
    return folder.IsEmpty() ? CString() : folder + "/" + kFileName;
}

BOOL StartupSound::play(const CString& path) {
    if (!engine_)
        return 0;
    CString reason;
    if (!FileUtil::Exists(path) || !engine_->start(wake_) || !engine_->load(path, reason)) {
        // Only load() fills reason, so a missing file stays unlogged.
        if (!reason.IsEmpty())
            logger.log("Start-up sound not played:", path, reason);
        engine_.reset();
        return 0;
    }
    engine_->setPaused(0);
    return 1;
}

void StartupSound::drainEvents() {
    if (!engine_)
        return;
    EngineEvent event;
    // A seek is no end; the queue is emptied before the engine goes.
    bool over = false;
    while (engine_->nextEvent(event)) over = over || event.kind != EngineEvent::kSeeked;
    if (over)
        engine_.reset();
}
