// What the play loop tells as it changes: the player's state, the song it took up, the volume,
// a jump of the position, and the number of playlist entries. Listeners (the desktop's media
// controls, the screen-saver hold, the status line, the album art) follow these instead of
// looking at the player again and again. The loop owns its announcer; a listener stays subscribed while it holds the
// subscription, which may outlive the announcer. User-interface thread.
#pragma once

#include <memory>
#include <utility>
#include <vector>

#include "platform/CString.h"

class CSong;

// The song the player took up, as plain text that may go to another thread. known tells that
// the tags are the library's record; a song the library does not hold (a quick play of a file)
// carries only its file, and a listener that wants its tags reads them away from the
// user-interface thread.
struct PlayingSong {
    CString file;  // "" for none
    bool known = false;
    CString title;   // TIT2, as the library holds it ("" when it has none)
    CString artist;  // TPE1
    CString album;   // TALB
    CString genre;   // TCON
    CString length;  // TLEN, milliseconds
    // What the status line tells of the song ("Title by Artist on Album in Genre", or the
    // text a quick play gave), and its comment text when the settings show comments.
    CString description;
    CString comments;
    // Played outside the playlist (a quick play): the album art stays as it is.
    bool quick = false;

    static PlayingSong of(const CSong& song);
};

class PlayerEvents {
public:
    class Listener {
    public:
        virtual ~Listener() = default;
        // A WmpPlayer play state (0, 1, 2, 3, 8, 9, 10).
        virtual void stateChanged(long /*state*/) {}
        virtual void songChanged(const PlayingSong& /*song*/) {}
        // The volume slider's position, 0..100.
        virtual void volumeChanged(int /*volume*/) {}
        // The position was moved in the song (the seek keys, the position slider).
        virtual void seeked(double /*seconds*/) {}
        virtual void entriesChanged(int /*count*/) {}
    };

    // Ends its listener's subscription as it goes.
    class Subscription {
    public:
        Subscription() = default;
        Subscription(Subscription&& other) noexcept;
        Subscription& operator=(Subscription&& other) noexcept;
        Subscription(const Subscription&) = delete;
        Subscription& operator=(const Subscription&) = delete;
        ~Subscription();

    private:
        friend class PlayerEvents;
        Subscription(std::weak_ptr<std::vector<Listener*>> listeners, Listener* listener)
            : listeners_(std::move(listeners)), listener_(listener) {}
        void end();

        std::weak_ptr<std::vector<Listener*>> listeners_;
        Listener* listener_ = nullptr;
    };

    [[nodiscard]] Subscription listen(Listener& listener);

    // Each tells every listener, in the order they subscribed.
    void stateChanged(long state);
    void songChanged(const PlayingSong& song);
    void volumeChanged(int volume);
    void seeked(double seconds);
    void entriesChanged(int count);

private:
    template <typename Call>
    void tell(Call call);

    std::shared_ptr<std::vector<Listener*>> listeners_ = std::make_shared<std::vector<Listener*>>();
};
