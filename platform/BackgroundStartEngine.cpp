#include "platform/BackgroundStartEngine.h"

#include <utility>

BackgroundStartEngine::BackgroundStartEngine(std::unique_ptr<PlaybackEngine> inner)
    : inner_(std::move(inner)) {}

BackgroundStartEngine::~BackgroundStartEngine() {
    if (thread_.joinable())
        thread_.join();
}

BOOL BackgroundStartEngine::start(WakeFunction wake) {
    wake_ = std::move(wake);
    requested_ = true;
    return 1;
}

void BackgroundStartEngine::begin(std::function<void()> done) {
    if (!requested_ || begun_)
        return;
    begun_ = true;
    thread_ = std::thread([this, done = std::move(done)] {
        inner_->start(wake_);
        ended_.store(true, std::memory_order_release);
        if (done)
            done();
    });
}

PlaybackEngine* BackgroundStartEngine::settled() const {
    if (!requested_)
        return nullptr;
    if (!begun_) {
        begun_ = true;
        inner_->start(wake_);
        ended_.store(true, std::memory_order_release);
    } else if (thread_.joinable()) {
        thread_.join();
    }
    if (!handedOver_) {
        handedOver_ = true;
        if (pendingVolume_ >= 0 && inner_->isStarted())
            inner_->setVolume(pendingVolume_);
    }
    return inner_.get();
}

PlaybackEngine* BackgroundStartEngine::settledIfEnded() const {
    return ended_.load(std::memory_order_acquire) ? settled() : nullptr;
}

BOOL BackgroundStartEngine::isStarted() const {
    PlaybackEngine* engine = settled();
    return engine ? engine->isStarted() : 0;
}

CString BackgroundStartEngine::versionText() {
    PlaybackEngine* engine = settled();
    return engine ? engine->versionText() : CString();
}

BOOL BackgroundStartEngine::load(const CString& path, CString& reason) {
    PlaybackEngine* engine = settled();
    if (!engine) {
        reason = "the audio engine was not started";
        return 0;
    }
    return engine->load(path, reason);
}

BOOL BackgroundStartEngine::isLoaded() const {
    PlaybackEngine* engine = settledIfEnded();
    return engine ? engine->isLoaded() : 0;
}

void BackgroundStartEngine::unload() {
    if (PlaybackEngine* engine = settledIfEnded())
        engine->unload();
}

BOOL BackgroundStartEngine::queueNext(const CString& path) {
    PlaybackEngine* engine = settledIfEnded();
    return engine ? engine->queueNext(path) : 0;
}

void BackgroundStartEngine::setPaused(BOOL paused) {
    if (PlaybackEngine* engine = settledIfEnded())
        engine->setPaused(paused);
}

void BackgroundStartEngine::seek(double seconds) {
    if (PlaybackEngine* engine = settledIfEnded())
        engine->seek(seconds);
}

void BackgroundStartEngine::setVolume(int volume) {
    if (PlaybackEngine* engine = settledIfEnded())
        engine->setVolume(volume);
    else
        pendingVolume_ = volume;
}

double BackgroundStartEngine::duration() {
    PlaybackEngine* engine = settledIfEnded();
    return engine ? engine->duration() : 0;
}

double BackgroundStartEngine::position() {
    PlaybackEngine* engine = settledIfEnded();
    return engine ? engine->position() : 0;
}

bool BackgroundStartEngine::nextEvent(EngineEvent& event) {
    PlaybackEngine* engine = settledIfEnded();
    return engine && engine->nextEvent(event);
}
