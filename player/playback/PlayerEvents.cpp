/*
 * Hands each event of the play loop to the subscribed listeners, on the caller's thread and before
 * the call returns. The announcer shares ownership of the listener list, while a subscription
 * holds only a weak reference to it, so one that outlives the announcer finds the list gone and
 * has nothing to remove. Listeners are kept as plain pointers: a listener must end its
 * subscription before it is destroyed.
 */
#include "player/playback/PlayerEvents.h"

#include <algorithm>
#include <utility>

#include "library/CSong.h"

// Leaves comments and quick at their defaults; they do not come from the song record.
PlayingSong PlayingSong::of(const CSong& song) {
    PlayingSong playing;
    playing.file = song.get("FILE", FALSE);
    playing.known = true;
    playing.title = song.get("TIT2", FALSE);
    playing.artist = song.get("TPE1", FALSE);
    playing.album = song.get("TALB", FALSE);
    playing.genre = song.get("TCON", FALSE);
    playing.length = song.get("TLEN", FALSE);
    playing.description = song.description();
    return playing;
}

PlayerEvents::Subscription::Subscription(Subscription&& other) noexcept
    : listeners_(std::move(other.listeners_)), listener_(std::exchange(other.listener_, nullptr)) {}

// Ends the subscription held so far first, or its listener would stay in the list with nothing
// left to remove it.
PlayerEvents::Subscription& PlayerEvents::Subscription::operator=(Subscription&& other) noexcept {
    if (this != &other) {
        end();
        listeners_ = std::move(other.listeners_);
        listener_ = std::exchange(other.listener_, nullptr);
    }
    return *this;
}

PlayerEvents::Subscription::~Subscription() {
    end();
}

void PlayerEvents::Subscription::end() {
    if (!listener_)
        return;
    // Removes every entry equal to the pointer, so a listener subscribed twice is gone once either
    // subscription ends.
    if (const auto listeners = listeners_.lock())
        listeners->erase(std::remove(listeners->begin(), listeners->end(), listener_),
                         listeners->end());
    listener_ = nullptr;
}

PlayerEvents::Subscription PlayerEvents::listen(Listener& listener) {
    listeners_->push_back(&listener);
    return Subscription(listeners_, &listener);
}

template <typename Call>
void PlayerEvents::tell(Call call) {
    // A listener may subscribe or leave while it is told: the ones of this moment are told,
    // each only while it is still subscribed.
    const std::vector<Listener*> now = *listeners_;
    // Walks the copy because a push_back during a call could move the live list's storage. With A,
    // B and C subscribed, if A ends B's subscription, B is skipped and C is still told.
    for (Listener* listener : now)
        if (std::find(listeners_->begin(), listeners_->end(), listener) != listeners_->end())
            call(*listener);
}

void PlayerEvents::stateChanged(long state) {
    tell([state](Listener& listener) { listener.stateChanged(state); });
}

void PlayerEvents::songChanged(const PlayingSong& song) {
    tell([&song](Listener& listener) { listener.songChanged(song); });
}

void PlayerEvents::volumeChanged(int volume) {
    tell([volume](Listener& listener) { listener.volumeChanged(volume); });
}

void PlayerEvents::seeked(double seconds) {
    tell([seconds](Listener& listener) { listener.seeked(seconds); });
}

void PlayerEvents::entriesChanged(int count) {
    tell([count](Listener& listener) { listener.entriesChanged(count); });
}
