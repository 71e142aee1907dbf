// The player on the session bus as MPRIS describes a media player, so that the desktop's
// media controls, a phone through KDE Connect or GSConnect, and playerctl drive it: the name
// org.mpris.MediaPlayer2.jukovant with the object /org/mpris/MediaPlayer2 and its interfaces
// org.mpris.MediaPlayer2 (the application) and org.mpris.MediaPlayer2.Player (the transport,
// the volume, the position and the playing song), answered from a MprisPlayerPort.
//
// The calls that make the player work are answered at once and held (MprisCallQueue); the
// window takes them up together on its next turn, so that a burst of them costs what a few
// cost (Raise too: the window comes to the front once). The port tells when the player changes
// (MprisPortListener): on the next turn after one or more such words the service compares what
// the player shows with what was last announced and announces the difference
// (PropertiesChanged); the calls taken up do the same at once after their work. Nothing is
// polled. Desktops follow the position by the clock from the last Seeked: a jump they cannot
// know of (the seek keys, the position slider) is told by a Seeked of its own, and so is a song
// that starts again from its beginning. Without a session bus, or with the name taken, the
// player is not shown and the log says so once. User-interface thread.
#pragma once

#include <QDBusVirtualObject>
#include <QTimer>
#include <QVariantMap>
#include <functional>

#include "platform/CString.h"
#include "player/desktop/MprisCallQueue.h"
#include "player/desktop/MprisPlayerPort.h"

class QDBusConnection;
class QDBusMessage;

class MprisService : public QDBusVirtualObject, public MprisPortListener {
public:
    static constexpr const char* kBusName = "org.mpris.MediaPlayer2.jukovant";
    static constexpr const char* kObjectPath = "/org/mpris/MediaPlayer2";
    // How far the position may stray from where the clock says it should be, when no jump was
    // told, before it counts as one: more than an announcement's lateness.
    static constexpr qint64 kJumpMs = 1500;

    // Milliseconds of a steady clock.
    using Clock = std::function<qint64()>;

    // port outlives the service. connectionName is a connection QDBusConnection::connectToBus
    // made (tests use a bus of their own); "" is the session bus. clock (a steady one when
    // null) tells how far a playing song has moved on between two looks.
    explicit MprisService(MprisPlayerPort& port, const CString& connectionName = "",
                          Clock clock = nullptr);
    ~MprisService() override;
    MprisService(const MprisService&) = delete;
    MprisService& operator=(const MprisService&) = delete;

    // Shows the player on the bus and listens to the port; false when it cannot (logged).
    bool start();
    bool started() const { return started_; }
    // Announces what changed since the last announcement, unless the port gathers its song.
    void announceChanges();
    // MprisPortListener: the changes are announced on the next turn, a burst of them once.
    void playerChanged() override;
    void positionJumped() override;
    // Carries out the calls held so far and announces what they changed; the window's next
    // turn does so by itself. While the library is read beside the event loop they wait for
    // it, as a remote's keys do.
    void takeUpCalls();

    QString introspect(const QString& path) const override;
    bool handleMessage(const QDBusMessage& message, const QDBusConnection& connection) override;

private:
    QDBusConnection bus() const;
    // Each answers the call; false for a member it does not know.
    bool rootCall(const QDBusMessage& message, const QDBusConnection& connection);
    bool playerCall(const QDBusMessage& message, const QDBusConnection& connection);
    bool propertiesCall(const QDBusMessage& message, const QDBusConnection& connection);
    // Holds call until the window's next turn.
    void hold(const MprisCall& call);
    void sendSeeked(qlonglong position);
    // Says Seeked when a jump was told, or when the position is not where playing on from the
    // last look would be.
    void noticeJump(const QVariantMap& properties, bool told);

    MprisPlayerPort& port_;
    CString connectionName_;
    MprisCallQueue calls_;
    QTimer nextTurn_;          // single shot: the held calls are taken up
    bool takingUp_ = false;    // a port's box runs its own loop while the calls are carried out
    bool raiseHeld_ = false;   // a Raise waits for the next turn
    bool announcing_ = false;  // an announcement waits for the next turn
    bool jumpTold_ = false;    // the port told of a jump since the last announcement
    Clock clock_;
    QVariantMap announced_;  // the player's properties as last announced
    // The last look at the position: the song, whether it played, where it stood and when.
    QString lookedTrack_;
    bool lookedPlaying_ = false;
    qlonglong lookedPosition_ = 0;
    qint64 lookedAt_ = 0;
    bool started_ = false;
};
