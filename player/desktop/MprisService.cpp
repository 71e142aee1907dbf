/*
 * Puts the player on the D-Bus session bus and carries traffic both ways. Incoming messages reach
 * handleMessage, which sorts them by interface; calls that make the player work are answered at
 * once, held in calls_ and run by takeUpCalls when the zero-length timer fires. Outgoing news
 * starts at the port's listener calls, is gathered into one posted announceChanges, and goes out
 * as the difference from announced_, the properties last sent. noticeJump runs beside it and
 * compares the position with the one at the last look, to tell a jump from ordinary playing.
 * Nothing is announced until start has succeeded.
 */
#include "player/desktop/MprisService.h"

#include <QDBusConnection>
#include <QDBusMessage>
#include <QDBusObjectPath>
#include <QDBusVariant>
#include <QElapsedTimer>
#include <algorithm>
#include <cmath>
#include <memory>
#include <utility>

#include "controls/window/WorkBesideEvents.h"
#include "player/desktop/MprisProperties.h"
#include "util/Logger.h"

namespace {

constexpr const char* kPropertiesInterface = "org.freedesktop.DBus.Properties";

// The interfaces as a caller's introspection shows them; Qt adds its own standard ones.
constexpr const char* kInterfacesXml = R"(  <interface name="org.mpris.MediaPlayer2">
    <method name="Raise"/>
    <method name="Quit"/>
    <property name="CanQuit" type="b" access="read"/>
    <property name="CanRaise" type="b" access="read"/>
    <property name="CanSetFullscreen" type="b" access="read"/>
    <property name="Fullscreen" type="b" access="read"/>
    <property name="HasTrackList" type="b" access="read"/>
    <property name="Identity" type="s" access="read"/>
    <property name="DesktopEntry" type="s" access="read"/>
    <property name="SupportedUriSchemes" type="as" access="read"/>
    <property name="SupportedMimeTypes" type="as" access="read"/>
  </interface>
  <interface name="org.mpris.MediaPlayer2.Player">
    <method name="Next"/>
    <method name="Previous"/>
    <method name="Pause"/>
    <method name="PlayPause"/>
    <method name="Stop"/>
    <method name="Play"/>
    <method name="Seek">
      <arg name="Offset" type="x" direction="in"/>
    </method>
    <method name="SetPosition">
      <arg name="TrackId" type="o" direction="in"/>
      <arg name="Position" type="x" direction="in"/>
    </method>
    <method name="OpenUri">
      <arg name="Uri" type="s" direction="in"/>
    </method>
    <signal name="Seeked">
      <arg name="Position" type="x"/>
    </signal>
    <property name="PlaybackStatus" type="s" access="read"/>
    <property name="Rate" type="d" access="read"/>
    <property name="Metadata" type="a{sv}" access="read">
      <annotation name="org.qtproject.QtDBus.QtTypeName" value="QVariantMap"/>
    </property>
    <property name="Volume" type="d" access="readwrite"/>
    <property name="Position" type="x" access="read"/>
    <property name="MinimumRate" type="d" access="read"/>
    <property name="MaximumRate" type="d" access="read"/>
    <property name="CanGoNext" type="b" access="read"/>
    <property name="CanGoPrevious" type="b" access="read"/>
    <property name="CanPlay" type="b" access="read"/>
    <property name="CanPause" type="b" access="read"/>
    <property name="CanSeek" type="b" access="read"/>
    <property name="CanControl" type="b" access="read"/>
  </interface>
)";

QString errorName(const char* what) {
    return QString("org.freedesktop.DBus.Error.") + what;
}

void reply(const QDBusConnection& connection, const QDBusMessage& message,
           const QVariantList& values = {}) {
    connection.send(message.createReply(values));
}

// The player's calls without arguments.
bool plainCall(const QString& member, MprisCall::Kind& kind) {
    using Kind = MprisCall::Kind;
    static const std::pair<const char*, Kind> kCalls[] = {
        {"Play", Kind::kPlay}, {"Pause", Kind::kPause}, {"PlayPause", Kind::kPlayPause},
        {"Stop", Kind::kStop}, {"Next", Kind::kNext},   {"Previous", Kind::kPrevious},
    };
    // kind is written only on a match, so after a false the caller can still fill in a Seek or
    // SetPosition itself.
    for (const auto& [name, known] : kCalls) {
        if (member == name) {
            kind = known;
            return true;
        }
    }
    return false;
}

void fail(const QDBusConnection& connection, const QDBusMessage& message, const char* error,
          const QString& text) {
    connection.send(message.createErrorReply(errorName(error), text));
}

}  // namespace

MprisService::MprisService(MprisPlayerPort& port, const CString& connectionName, Clock clock)
    : port_(port), connectionName_(connectionName), clock_(std::move(clock)) {
    if (!clock_) {
        // The lambda shares ownership of the timer, which therefore lives as long as clock_ does.
        // It counts milliseconds, the unit noticeJump expects of a clock that is passed in as
        // well.
        auto steady = std::make_shared<QElapsedTimer>();
        steady->start();
        clock_ = [steady] { return steady->elapsed(); };
    }
    // With an interval of 0 the timer fires once the event loop has dealt with what is waiting, so
    // calls that arrive in a burst share one turn.
    nextTurn_.setSingleShot(true);
    nextTurn_.setInterval(0);
    QObject::connect(&nextTurn_, &QTimer::timeout, this, [this] { takeUpCalls(); });
}

// Undoes start, and only if it succeeded: otherwise the name may belong to another player and the
// port was never given this listener. The listener goes first, so the port cannot call into an
// object being destroyed.
MprisService::~MprisService() {
    if (!started_)
        return;
    port_.setListener(nullptr);
    QDBusConnection connection = bus();
    connection.unregisterService(kBusName);
    connection.unregisterObject(kObjectPath);
}

// A name picks a connection already opened under it in Qt; an empty one means the user's session
// bus.
QDBusConnection MprisService::bus() const {
    return connectionName_.IsEmpty() ? QDBusConnection::sessionBus()
                                     : QDBusConnection(QString::fromUtf8(connectionName_.c_str()));
}

// Registers the object before the name, so that whoever sees the name appear finds the object
// already answering. A failure at any step leaves started_ false, which keeps the announcements
// and the destructor's work switched off.
bool MprisService::start() {
    QDBusConnection connection = bus();
    CString failure;
    if (!connection.isConnected()) {
        failure = "no session bus";
    } else if (!connection.registerVirtualObject(kObjectPath, this)) {
        failure = "its object cannot be registered";
    } else if (!connection.registerService(kBusName)) {
        // Another player of the same name (a second Jukovant of this user) holds it.
        connection.unregisterObject(kObjectPath);
        failure = CString("the name ") + kBusName + " is taken";
    }
    if (!failure.IsEmpty()) {
        logger.write("MPRIS: the desktop's media controls cannot reach the player (" + failure +
                     ")");
        return false;
    }
    started_ = true;
    // The first look is the baseline for later differences, and it is taken before the port may
    // report changes. A desktop that has just found the player reads the properties itself.
    announced_ = mpris::playerProperties(port_, false);
    noticeJump(announced_, false);
    port_.setListener(this);
    logger.log(CString("MPRIS: on the session bus as ") + kBusName);
    return true;
}

void MprisService::playerChanged() {
    // announcing_ means an announcement is already posted; it reads the port only when it runs, so
    // it covers this change too.
    if (!started_ || announcing_)
        return;
    announcing_ = true;
    // Posted, not timed: the announcement follows the work that caused it on the same turn of
    // the event loop, and the steps of one command (Stop, then the next song) are one change.
    QMetaObject::invokeMethod(
        this,
        [this] {
            // Cleared before the announcement, so that a change reported while it runs posts
            // another one and is not lost.
            announcing_ = false;
            announceChanges();
        },
        Qt::QueuedConnection);
}

void MprisService::positionJumped() {
    // Kept as a flag because playerChanged may find an announcement already posted; that one then
    // picks the jump up.
    jumpTold_ = true;
    playerChanged();
}

// Sends the player properties that differ from those last sent, after a Seeked if the position
// jumped. For example, a slider moved from 40 to 55 sends Volume 0.55 alone, while a new title
// sends the whole Metadata map, which is compared as one value.
void MprisService::announceChanges() {
    // Leaving here while a song is pending touches neither announced_ nor jumpTold_, so the next
    // announcement still carries everything that happened in between.
    if (!started_ || port_.songPending())
        return;
    const QVariantMap now = mpris::playerProperties(port_, false);
    noticeJump(now, std::exchange(jumpTold_, false));
    QVariantMap changed;
    for (auto it = now.cbegin(); it != now.cend(); ++it)
        if (announced_.value(it.key()) != it.value())
            changed.insert(it.key(), it.value());
    announced_ = now;
    if (changed.isEmpty())
        return;
    QDBusMessage signal =
        QDBusMessage::createSignal(kObjectPath, kPropertiesInterface, "PropertiesChanged");
    // The signal takes the interface, the changed values and the names of properties that changed
    // without a value; the last list is empty since the values themselves are sent.
    signal << QString(mpris::kPlayerInterface) << changed << QStringList();
    bus().send(signal);
}

QString MprisService::introspect(const QString&) const {
    return kInterfacesXml;
}

// Returning false hands the message back to Qt, as for interfaces not served here. The three
// helpers return true once they have answered, be it with an error, and false for a method they do
// not know, which is answered below; so a caller gets one reply, not two.
bool MprisService::handleMessage(const QDBusMessage& message, const QDBusConnection& connection) {
    if (message.type() != QDBusMessage::MethodCallMessage)
        return false;
    const QString interface = message.interface();
    bool known = false;
    if (interface == kPropertiesInterface)
        known = propertiesCall(message, connection);
    else if (interface == mpris::kRootInterface)
        known = rootCall(message, connection);
    else if (interface == mpris::kPlayerInterface)
        known = playerCall(message, connection);
    else
        return false;
    if (!known)
        fail(connection, message, "UnknownMethod",
             "No such method: " + interface + "." + message.member());
    return true;
}

bool MprisService::rootCall(const QDBusMessage& message, const QDBusConnection& connection) {
    const QString member = message.member();
    if (member == "Raise") {
        // Once on the window's next turn, however many came.
        raiseHeld_ = true;
        // The timer is shared with the held player calls, and takeUpCalls raises the window before
        // it runs them.
        if (!nextTurn_.isActive())
            nextTurn_.start();
    } else if (member == "Quit") {
        // After the answer has gone, and after the calls that came before it: closing the
        // window ends the program.
        QTimer::singleShot(0, this, [this] {
            takeUpCalls();
            port_.quit();
        });
    } else {
        return false;
    }
    reply(connection, message);
    return true;
}

// Turns a message into a MprisCall and holds it. Signatures are compared before arguments are
// read, so the at() indexes exist and have the expected types; a known name with another signature
// gets InvalidArgs, and an unknown name returns false.
bool MprisService::playerCall(const QDBusMessage& message, const QDBusConnection& connection) {
    const QString member = message.member();
    const QString signature = message.signature();
    const QVariantList arguments = message.arguments();
    MprisCall call;
    if (!plainCall(member, call.kind)) {
        if (member == "Seek" && signature == "x") {
            call.kind = MprisCall::Kind::kSeek;
            call.microseconds = arguments.at(0).toLongLong();
        } else if (member == "SetPosition" && signature == "ox") {
            call.kind = MprisCall::Kind::kSetPosition;
            call.trackId = arguments.at(0).value<QDBusObjectPath>().path();
            call.microseconds = arguments.at(1).toLongLong();
        } else if (member == "OpenUri" && signature == "s") {
            fail(connection, message, "NotSupported",
                 "Jukovant plays its playlist; add songs to it in the window");
            return true;
        } else if (member == "Seek" || member == "SetPosition" || member == "OpenUri") {
            fail(connection, message, "InvalidArgs", "Wrong arguments for " + member);
            return true;
        } else {
            return false;
        }
    }
    // Answered at once; the work waits for the window's next turn.
    hold(call);
    reply(connection, message);
    return true;
}

// Answers Get, GetAll and Set from properties built afresh for each message, Position included, so
// a reader sees the present state and not the one last announced. Calls still held do not show in
// it yet: a Get right after a Set of Volume can give the old value.
bool MprisService::propertiesCall(const QDBusMessage& message, const QDBusConnection& connection) {
    const QString member = message.member();
    const QVariantList arguments = message.arguments();
    const QString interface = arguments.value(0).toString();
    QVariantMap properties;
    if (interface == mpris::kRootInterface)
        properties = mpris::rootProperties();
    else if (interface == mpris::kPlayerInterface)
        properties = mpris::playerProperties(port_, true);
    else if (member == "Get" || member == "GetAll" || member == "Set") {
        fail(connection, message, "UnknownInterface", "No such interface: " + interface);
        return true;
    }
    if (member == "GetAll" && message.signature() == "s") {
        reply(connection, message, {properties});
        return true;
    }
    if (member == "Get" && message.signature() == "ss") {
        const QString name = arguments.at(1).toString();
        if (!properties.contains(name)) {
            fail(connection, message, "UnknownProperty", "No such property: " + name);
            return true;
        }
        // Get returns a D-Bus variant, so the value is wrapped; sent bare it would go out under
        // its own type.
        reply(connection, message, {QVariant::fromValue(QDBusVariant(properties.value(name)))});
        return true;
    }
    if (member == "Set" && message.signature() == "ssv") {
        const QString name = arguments.at(1).toString();
        const QVariant value = arguments.at(2).value<QDBusVariant>().variant();
        bool number = false;
        const double volume = value.toDouble(&number);
        // The name is judged before the value: setting Rate gives PropertyReadOnly whatever value
        // came with it.
        if (interface != mpris::kPlayerInterface || name != "Volume") {
            fail(connection, message,
                 properties.contains(name) ? "PropertyReadOnly" : "UnknownProperty",
                 "Cannot set " + name);
            return true;
        }
        // NaN has to be turned away here, since std::clamp would let it through to the rounding.
        // Infinities pass and are clamped.
        if (!number || std::isnan(volume)) {
            fail(connection, message, "InvalidArgs", "The volume is a number from 0.0 to 1.0");
            return true;
        }
        // Below 0 is silence; the slider ends at 100.
        MprisCall call;
        call.kind = MprisCall::Kind::kVolume;
        // Rounded because the product can fall just short: 0.29 * 100 is slightly under 29 and
        // would be cut to 28. A 1.7 is clamped to 1.0 and gives 100.
        call.volume = static_cast<int>(std::lround(std::clamp(volume, 0.0, 1.0) * 100));
        hold(call);
        reply(connection, message);
        return true;
    }
    return false;
}

void MprisService::hold(const MprisCall& call) {
    calls_.add(call);
    if (!nextTurn_.isActive())
        nextTurn_.start();
}

void MprisService::takeUpCalls() {
    // A call that reaches the port while a box it opened runs its own loop goes after the
    // calls that opened it.
    if ((calls_.empty() && !raiseHeld_) || takingUp_)
        return;
    // When this returns true, the held calls and the raise are still untouched, so the function
    // handed over can begin again from the top.
    if (WorkBesideEvents::holdWhileBusy(this, [this] { takeUpCalls(); }))
        return;
    if (raiseHeld_) {
        // Cleared before the window is raised, so a Raise that arrives meanwhile is kept for
        // another turn.
        raiseHeld_ = false;
        port_.raise();
    }
    if (calls_.empty())
        return;
    // Set for the whole run, because the port may run an event loop of its own in which the timer
    // fires and enters this method again.
    takingUp_ = true;
    // Counted before the run, which empties the queue; the log can then show how many calls were
    // held beside how many were carried out.
    const size_t held = calls_.size();
    const MprisCallQueue::Outcome outcome = calls_.run(port_);
    takingUp_ = false;
    if (outcome.calls > 1) {
        CString line;
        line.Format("MPRIS: %d calls from the bus taken up together (%zu held)", outcome.calls,
                    held);
        logger.log(line);
    }
    // The queue reports where its one seek ended, and that is sent straight away. Recording it as
    // the last look lets the noticeJump inside announceChanges measure from the new place, so that
    // the distance moved does not itself count as another jump.
    if (outcome.moved && started_) {
        const qlonglong position = mpris::microseconds(outcome.seconds);
        sendSeeked(position);
        lookedPosition_ = position;
        lookedAt_ = clock_();
    }
    announceChanges();
    // What is left are the calls after a Seek past the end, or calls that arrived during the run,
    // whose own timer turn may have been refused by takingUp_. Without this restart they would
    // wait until another call came.
    if (!calls_.empty())
        nextTurn_.start();
}

// Sends Seeked if the port told of a jump (told) or if the same song stands where playing alone
// cannot have brought it, then records this look for the next one. A change of song is no jump by
// itself, since the new Metadata tells of it.
void MprisService::noticeJump(const QVariantMap& properties, bool told) {
    const QString track =
        properties.value("Metadata").toMap().value("mpris:trackid").value<QDBusObjectPath>().path();
    const bool playing = properties.value("PlaybackStatus").toString() == "Playing";
    const qlonglong position = track.isEmpty() ? 0 : mpris::microseconds(port_.positionSeconds());
    const qint64 now = clock_();
    // Since the last look the song may have played on at most as far as the clock went (when
    // it played at either look) and not at all back. A song that lags, as one that waits for
    // its data, is no jump.
    const qlonglong played = lookedPlaying_ || playing ? qlonglong(now - lookedAt_) * 1000 : 0;
    // Allows for imprecise positions at both ends. For a song seen playing at 10 s and looked at
    // again 3000 ms later, played is 3000000, so anything from 10 s less the slack to 13 s plus
    // the slack passes as ordinary playing.
    const qlonglong slack = kJumpMs * 1000;
    if (!track.isEmpty() &&
        (told || (track == lookedTrack_ && (position < lookedPosition_ - slack ||
                                            position > lookedPosition_ + played + slack))))
        sendSeeked(position);
    // Recorded whether or not a signal went out, so the next comparison covers just the time since
    // this look.
    lookedTrack_ = track;
    lookedPlaying_ = playing;
    lookedPosition_ = position;
    lookedAt_ = now;
}

void MprisService::sendSeeked(qlonglong position) {
    QDBusMessage signal =
        QDBusMessage::createSignal(kObjectPath, mpris::kPlayerInterface, "Seeked");
    // A qlonglong goes out as the 64-bit type "x" that the introspection declares for Position; a
    // plain int would not match it.
    signal << position;
    bus().send(signal);
}
