// Keeps the desktop's screen saver off while music plays: a jukebox plays for people who are
// not touching it. The desktop is asked through its screen-saver service on the session bus
// (org.freedesktop.ScreenSaver's Inhibit and UnInhibit); without a session bus, or without
// the service, nothing is held and the log says so once. It follows the play loop's states as
// one of its listeners. User-interface thread.
#pragma once

#include <cstdint>
#include <memory>
#include <optional>

#include "platform/CString.h"
#include "player/playback/PlayerEvents.h"

// The desktop's inhibit calls; tests put a fake in place of the session bus.
class InhibitService {
public:
    virtual ~InhibitService() = default;
    // The cookie that ends the hold, or nothing with the reason why not.
    virtual std::optional<uint32_t> inhibit(const CString& application, const CString& reason,
                                            CString& failure) = 0;
    virtual void uninhibit(uint32_t cookie) = 0;
};

// The real service, on the session bus or on the bus a test names (its connection name as
// QDBusConnection::connectToBus made it).
class SessionBusInhibitService : public InhibitService {
public:
    explicit SessionBusInhibitService(const CString& connectionName = "");
    std::optional<uint32_t> inhibit(const CString& application, const CString& reason,
                                    CString& failure) override;
    void uninhibit(uint32_t cookie) override;

private:
    CString connectionName_;
};

class ScreenSaverInhibitor : public PlayerEvents::Listener {
public:
    explicit ScreenSaverInhibitor(std::unique_ptr<InhibitService> service);
    // Releases a hold still taken.
    ~ScreenSaverInhibitor() override;
    ScreenSaverInhibitor(const ScreenSaverInhibitor&) = delete;
    ScreenSaverInhibitor& operator=(const ScreenSaverInhibitor&) = delete;

    // Music plays (true) or not: takes or releases the hold, once each way.
    void setPlaying(bool playing);
    bool holding() const { return cookie_.has_value(); }
    // The player plays (or moves on into the next entry), or it stopped, paused or ended.
    void stateChanged(long state) override;

private:
    std::unique_ptr<InhibitService> service_;
    std::optional<uint32_t> cookie_;
    bool failureLogged_ = false;
};
