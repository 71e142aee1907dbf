/*
 * Turns the player's states into at most one held cookie. stateChanged() reduces a state to
 * playing or not, setPlaying() acts only when that differs from holding(), and the service makes
 * the bus call. The cookie is itself the record of the hold, so a failed inhibit leaves nothing
 * held and the next playing state asks again.
 */
#include "player/desktop/ScreenSaverInhibitor.h"

#include <QDBusConnection>
#include <QDBusInterface>
#include <QDBusReply>

#include "player/playback/WmpPlayer.h"
#include "util/Logger.h"

namespace {

constexpr const char* kService = "org.freedesktop.ScreenSaver";
constexpr const char* kPath = "/org/freedesktop/ScreenSaver";

QString toQString(const CString& text) {
    return QString::fromUtf8(text.c_str());
}

QDBusConnection busNamed(const CString& name) {
    return name.IsEmpty() ? QDBusConnection::sessionBus() : QDBusConnection(toQString(name));
}

}  // namespace

SessionBusInhibitService::SessionBusInhibitService(const CString& connectionName)
    : connectionName_(connectionName) {}

std::optional<uint32_t> SessionBusInhibitService::inhibit(const CString& application,
                                                          const CString& reason,
                                                          CString& failure) {
    QDBusConnection bus = busNamed(connectionName_);
    if (!bus.isConnected()) {
        failure = "no session bus";
        return std::nullopt;
    }
    QDBusInterface screenSaver(kService, kPath, kService, bus);
    const QDBusReply<uint32_t> reply =
        screenSaver.call("Inhibit", toQString(application), toQString(reason));
    // An error and a reply that carries no unsigned integer both end here, so no made-up cookie is
    // ever returned.
    if (!reply.isValid()) {
        failure = reply.error().message().toUtf8().constData();
        return std::nullopt;
    }
    return reply.value();
}

void SessionBusInhibitService::uninhibit(uint32_t cookie) {
    QDBusConnection bus = busNamed(connectionName_);
    if (!bus.isConnected())
        return;
    QDBusInterface screenSaver(kService, kPath, kService, bus);
    screenSaver.call("UnInhibit", cookie);
}

ScreenSaverInhibitor::ScreenSaverInhibitor(std::unique_ptr<InhibitService> service)
    : service_(std::move(service)) {}

// Runs while service_ still exists, since members are destroyed only after this body.
ScreenSaverInhibitor::~ScreenSaverInhibitor() {
    setPlaying(false);
}

void ScreenSaverInhibitor::setPlaying(bool playing) {
    // Repeated states stop here, so a second inhibit cannot overwrite a cookie that is still to be
    // given back.
    if (!service_ || playing == holding())
        return;
    if (!playing) {
        service_->uninhibit(*cookie_);
        cookie_.reset();
        logger.log("ScreenSaver: released");
        return;
    }
    CString failure;
    cookie_ = service_->inhibit("Jukovant", "Playing music", failure);
    if (cookie_) {
        logger.log("ScreenSaver: held while music plays");
    } else if (!failureLogged_) {
        // Said once: a desktop without the service stays without it.
        failureLogged_ = true;
        logger.write("ScreenSaver: the screen saver cannot be held off (" + failure + ")");
    }
}

void ScreenSaverInhibitor::stateChanged(long state) {
    // Moving on to the next entry counts as playing, so the hold is not dropped and taken again
    // between two songs.
    setPlaying(state == WmpPlayer::kPlaying || state == WmpPlayer::kTransitioning);
}
