// The player on a bus of the test's own as the desktop's media controls see it: the calls run
// the window's commands, the properties tell the player's state and song, changes the window
// tells of are announced, and a bus that cannot be had is said once in the log. The first tests
// stand a fake port in for the window; the last ones drive the real main window on a fake engine.
#include <gtest/gtest.h>

#include <QApplication>
#include <QDBusArgument>
#include <QDBusConnection>
#include <QDBusMessage>
#include <QDBusObjectPath>
#include <QDBusPendingCall>
#include <QDBusPendingCallWatcher>
#include <QDBusVariant>
#include <QDialog>
#include <QEventLoop>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QProcess>
#include <QTest>
#include <QTimer>
#include <QUrl>
#include <algorithm>
#include <atomic>
#include <chrono>
#include <condition_variable>
#include <filesystem>
#include <memory>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

#include "controls/dialogs/CProgressDlg.h"
#include "controls/window/WorkBesideEvents.h"
#include "player/desktop/MprisArtCache.h"
#include "player/desktop/MprisProperties.h"
#include "player/desktop/MprisService.h"
#include "player/desktop/WindowMprisPort.h"
#include "tests/controls/ModalDriver.h"
#include "tests/player/mainwindow/WindowHome.h"
#include "tests/support/Fixtures.h"
#include "tests/support/LogCapture.h"
#include "tests/support/TempDir.h"

namespace {

namespace fs = std::filesystem;

constexpr int kWaitMs = 30000;
const char* const kPlayer = "org.mpris.MediaPlayer2.Player";
const char* const kRoot = "org.mpris.MediaPlayer2";

// The window as the service reaches it, every call recorded.
class FakePort : public MprisPlayerPort {
public:
    void setListener(MprisPortListener* heard) override { listener = heard; }
    bool songPending() override { return pending; }
    // The window's word that what it shows changed, or that the position jumped.
    void tell() {
        ASSERT_NE(listener, nullptr);
        listener->playerChanged();
    }
    void tellJump() {
        ASSERT_NE(listener, nullptr);
        listener->positionJumped();
    }
    MprisStatus status() override { return statusNow; }
    MprisTrack track() override { return song; }
    double positionSeconds() override { return position; }
    int volume() override { return volumeNow; }
    void setVolume(int volume) override {
        volumes.push_back(volume);
        volumeNow = volume;
    }
    int entryCount() override { return entries; }
    void run(MainCommand command) override { commands.push_back(command); }
    void skip(int entries) override { skips.push_back(entries); }
    void seekTo(double seconds) override {
        seeks.push_back(seconds);
        position = seconds;
    }
    void raise() override { ++raised; }
    void quit() override { ++quits; }

    MprisStatus statusNow = MprisStatus::kStopped;
    MprisTrack song;
    double position = 0;
    int volumeNow = 75;
    int entries = 0;
    std::vector<MainCommand> commands;
    std::vector<int> skips;
    std::vector<double> seeks;
    std::vector<int> volumes;
    int raised = 0;
    int quits = 0;
    MprisPortListener* listener = nullptr;
    bool pending = false;
};

MprisTrack someSong() {
    MprisTrack track;
    track.file = "/music/Bj\xc3\xb6rk & Co/01 Song #1.flac";
    track.title = "Song One";
    track.artist = "Bj\xc3\xb6rk";
    track.album = "Debut";
    track.genre = "Pop";
    track.lengthSeconds = 200.5;
    track.artFile = "/cache/art/ab.jpg";
    return track;
}

// A dbus-daemon of the test's own, a listener on it that reports the player's signals, and
// the test's connections to it (the service's and the desktop's).
class PrivateBus {
public:
    PrivateBus() {
        daemon_.start("dbus-daemon", {"--session", "--nofork", "--print-address=1"});
        if (!daemon_.waitForStarted(kWaitMs) ||
            !QTest::qWaitFor([this] { return daemon_.canReadLine(); }, kWaitMs))
            return;
        address_ = QString::fromUtf8(daemon_.readLine()).trimmed();
        QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
        environment.insert("DBUS_SESSION_BUS_ADDRESS", address_);
        listener_.setProcessEnvironment(environment);
        listener_.start("/usr/bin/python3",
                        {QString::fromStdString(testsupport::dataPath("dbus/mpris-listen.py"))});
        (void)QTest::qWaitFor(
            [this] { return listener_.canReadLine() || listener_.state() == QProcess::NotRunning; },
            kWaitMs);
        ready_ = listener_.readLine().trimmed() == "ready";
        service_ = QDBusConnection::connectToBus(address_, serviceName_);
        desktop_ = QDBusConnection::connectToBus(address_, desktopName_);
    }
    ~PrivateBus() {
        QDBusConnection::disconnectFromBus(serviceName_);
        QDBusConnection::disconnectFromBus(desktopName_);
        listener_.kill();
        listener_.waitForFinished(kWaitMs);
        daemon_.kill();
        daemon_.waitForFinished(kWaitMs);
    }
    PrivateBus(const PrivateBus&) = delete;
    PrivateBus& operator=(const PrivateBus&) = delete;

    bool ready() const { return ready_ && service_.isConnected() && desktop_.isConnected(); }
    const QString& address() const { return address_; }
    CString serviceConnection() const { return serviceName_.toUtf8().constData(); }

    // The answer to a call from the desktop; the service answers from this thread's events.
    QDBusMessage call(const char* interface, const char* member,
                      const QVariantList& arguments = {}) {
        QDBusMessage message = QDBusMessage::createMethodCall(
            MprisService::kBusName, MprisService::kObjectPath, interface, member);
        message.setArguments(arguments);
        QDBusPendingCallWatcher watcher(desktop_.asyncCall(message, kWaitMs));
        QEventLoop loop;
        QObject::connect(&watcher, &QDBusPendingCallWatcher::finished, &loop, &QEventLoop::quit);
        QTimer::singleShot(kWaitMs, &loop, &QEventLoop::quit);
        if (!watcher.isFinished())
            loop.exec();
        return watcher.reply();
    }
    // A call whose answer the caller does not wait for.
    QDBusPendingCall callLater(const char* interface, const char* member) {
        return desktop_.asyncCall(
            QDBusMessage::createMethodCall(MprisService::kBusName, MprisService::kObjectPath,
                                           interface, member),
            kWaitMs);
    }
    QVariant get(const char* interface, const char* name) {
        const QDBusMessage answer =
            call("org.freedesktop.DBus.Properties", "Get", {QString(interface), QString(name)});
        return answer.arguments().value(0).value<QDBusVariant>().variant();
    }
    QDBusMessage setVolume(const QVariant& value) {
        return call(
            "org.freedesktop.DBus.Properties", "Set",
            {QString(kPlayer), QString("Volume"), QVariant::fromValue(QDBusVariant(value))});
    }

    // The next signal the listener saw, waited for; empty after the time-out.
    QJsonObject nextSignal() {
        if (!QTest::qWaitFor([this] { return listener_.canReadLine(); }, kWaitMs)) {
            ADD_FAILURE() << "no signal came";
            return {};
        }
        return QJsonDocument::fromJson(listener_.readLine()).object();
    }
    // The next signal, waited for without running this thread's events (timers among them):
    // only a signal sent already can come.
    QJsonObject sentSignal() {
        while (!listener_.canReadLine()) {
            if (!listener_.waitForReadyRead(kWaitMs)) {
                ADD_FAILURE() << "no signal was sent";
                return {};
            }
        }
        return QJsonDocument::fromJson(listener_.readLine()).object();
    }
    // The properties the next PropertiesChanged announced; sent: one sent already.
    QJsonObject nextChange(bool sent = false) {
        const QJsonObject signal = sent ? sentSignal() : nextSignal();
        EXPECT_EQ(signal["member"].toString(), "PropertiesChanged");
        const QJsonArray args = signal["args"].toArray();
        EXPECT_EQ(args[0].toString(), kPlayer);
        return args[1].toObject();
    }

private:
    QProcess daemon_;
    QProcess listener_;
    QString address_;
    bool ready_ = false;
    const QString serviceName_ = "jv-mpris-service";
    const QString desktopName_ = "jv-mpris-desktop";
    QDBusConnection service_{""};
    QDBusConnection desktop_{""};
};

QStringList names(const std::vector<MainCommand>& commands) {
    QStringList list;
    for (MainCommand c : commands) list << QString::number(static_cast<int>(c));
    return list;
}

class MprisServiceTest : public ::testing::Test {
protected:
    void SetUp() override {
        ASSERT_TRUE(bus.ready()) << "dbus-daemon or python3-dbus is missing";
        ASSERT_TRUE(service.start());
    }
    // A call and the window's turn after it, which takes up what the call asked for.
    QDBusMessage act(const char* interface, const char* member,
                     const QVariantList& arguments = {}) {
        const QDBusMessage answer = bus.call(interface, member, arguments);
        service.takeUpCalls();
        return answer;
    }
    QDBusMessage setVolume(const QVariant& value) {
        const QDBusMessage answer = bus.setVolume(value);
        service.takeUpCalls();
        return answer;
    }

    PrivateBus bus;
    FakePort port;
    qint64 now = 0;  // the service's clock, moved by the tests alone
    MprisService service{port, bus.serviceConnection(), [this] { return now; }};
};

TEST_F(MprisServiceTest, PropertiesTellTheApplicationThePlayerAndTheSong) {
    const QDBusMessage root =
        bus.call("org.freedesktop.DBus.Properties", "GetAll", {QString(kRoot)});
    ASSERT_EQ(root.type(), QDBusMessage::ReplyMessage) << root.errorMessage().toStdString();
    const QVariantMap application = qdbus_cast<QVariantMap>(root.arguments().at(0));
    EXPECT_EQ(application["Identity"].toString(), "Jukovant");
    EXPECT_EQ(application["DesktopEntry"].toString(), "jukovant");
    EXPECT_TRUE(application["CanQuit"].toBool());
    EXPECT_TRUE(application["CanRaise"].toBool());
    EXPECT_FALSE(application["HasTrackList"].toBool());
    EXPECT_FALSE(application["CanSetFullscreen"].toBool());
    EXPECT_EQ(application["SupportedUriSchemes"].toStringList(), QStringList{"file"});
    EXPECT_EQ(application["SupportedMimeTypes"].toStringList().size(), 4);

    // Nothing held: no song, nothing to go to, and still a player that takes commands.
    EXPECT_EQ(bus.get(kPlayer, "PlaybackStatus").toString(), "Stopped");
    EXPECT_TRUE(qdbus_cast<QVariantMap>(bus.get(kPlayer, "Metadata")).isEmpty());
    EXPECT_FALSE(bus.get(kPlayer, "CanGoNext").toBool());
    EXPECT_FALSE(bus.get(kPlayer, "CanSeek").toBool());
    EXPECT_TRUE(bus.get(kPlayer, "CanControl").toBool());
    EXPECT_EQ(bus.get(kPlayer, "Position").toLongLong(), 0);

    port.song = someSong();
    port.statusNow = MprisStatus::kPaused;
    port.position = 12.25;
    port.volumeNow = 42;
    port.entries = 3;
    const QDBusMessage player =
        bus.call("org.freedesktop.DBus.Properties", "GetAll", {QString(kPlayer)});
    const QVariantMap state = qdbus_cast<QVariantMap>(player.arguments().at(0));
    EXPECT_EQ(state["PlaybackStatus"].toString(), "Paused");
    EXPECT_DOUBLE_EQ(state["Volume"].toDouble(), 0.42);
    EXPECT_EQ(state["Position"].toLongLong(), 12250000);
    EXPECT_DOUBLE_EQ(state["Rate"].toDouble(), 1.0);
    for (const char* can : {"CanGoNext", "CanGoPrevious", "CanPlay", "CanPause", "CanSeek"})
        EXPECT_TRUE(state[can].toBool()) << can;

    const QVariantMap song = qdbus_cast<QVariantMap>(state["Metadata"]);
    // The id is an object path of the file, the same each time it is asked.
    const QDBusObjectPath id = song["mpris:trackid"].value<QDBusObjectPath>();
    EXPECT_TRUE(id.path().startsWith("/org/jukovant/track/")) << id.path().toStdString();
    EXPECT_EQ(id.path(), mpris::trackId(port.song.file));
    EXPECT_NE(id.path(), mpris::trackId("/music/other.flac"));
    EXPECT_EQ(song["mpris:length"].toLongLong(), 200500000);
    EXPECT_EQ(song["mpris:length"].metaType(), QMetaType::fromType<qlonglong>());
    EXPECT_EQ(song["xesam:title"].toString(), "Song One");
    EXPECT_EQ(song["xesam:artist"].toStringList(), QStringList{"Bj\u00f6rk"});
    EXPECT_EQ(song["xesam:album"].toString(), "Debut");
    EXPECT_EQ(song["xesam:genre"].toStringList(), QStringList{"Pop"});
    // URLs are encoded: the blank, '#' and the non-ASCII letter would break a desktop's parse.
    const QString url = song["xesam:url"].toString();
    EXPECT_EQ(url, "file:///music/Bj%C3%B6rk%20&%20Co/01%20Song%20%231.flac");
    EXPECT_EQ(QUrl(url).toLocalFile().toStdString(), port.song.file.str());
    EXPECT_EQ(song["mpris:artUrl"].toString(), "file:///cache/art/ab.jpg");

    // Tags the song lacks are left out rather than sent empty.
    port.song.artist = "";
    port.song.genre = "";
    port.song.artFile = "";
    port.song.lengthSeconds = 0;
    const QVariantMap bare = qdbus_cast<QVariantMap>(bus.get(kPlayer, "Metadata"));
    for (const char* key : {"xesam:artist", "xesam:genre", "mpris:artUrl", "mpris:length"})
        EXPECT_FALSE(bare.contains(key)) << key;
    EXPECT_FALSE(bus.get(kPlayer, "CanSeek").toBool());

    const QDBusMessage missing =
        bus.call("org.freedesktop.DBus.Properties", "Get", {QString(kPlayer), QString("Shuffle")});
    EXPECT_EQ(missing.type(), QDBusMessage::ErrorMessage);
}

TEST_F(MprisServiceTest, TheMethodsRunTheWindowsCommands) {
    struct Case {
        const char* method;
        MprisStatus before;
        std::vector<MainCommand> commands;
        std::vector<int> skips;
    };
    const Case cases[] = {
        {"Play", MprisStatus::kStopped, {MainCommand::kPlay}, {}},
        {"Play", MprisStatus::kPaused, {MainCommand::kPlay}, {}},
        {"PlayPause", MprisStatus::kPlaying, {MainCommand::kPause}, {}},
        {"PlayPause", MprisStatus::kStopped, {MainCommand::kPlay}, {}},
        {"Stop", MprisStatus::kPlaying, {MainCommand::kStop}, {}},
        {"Next", MprisStatus::kPlaying, {}, {1}},
        {"Previous", MprisStatus::kPaused, {}, {-1}},
        {"Pause", MprisStatus::kPlaying, {MainCommand::kPause}, {}},
        // The window's Pause resumes from a pause: a desktop's Pause must not.
        {"Pause", MprisStatus::kPaused, {}, {}},
        {"Pause", MprisStatus::kStopped, {}, {}},
    };
    port.entries = 3;
    for (const Case& c : cases) {
        port.commands.clear();
        port.skips.clear();
        port.statusNow = c.before;
        const QDBusMessage answer = act(kPlayer, c.method);
        EXPECT_EQ(answer.type(), QDBusMessage::ReplyMessage) << c.method;
        EXPECT_EQ(names(port.commands), names(c.commands))
            << c.method << " from " << static_cast<int>(c.before);
        EXPECT_EQ(port.skips, c.skips) << c.method;
    }

    EXPECT_EQ(act(kRoot, "Raise").type(), QDBusMessage::ReplyMessage);
    EXPECT_EQ(port.raised, 1);
    // Quit answers first and closes after: the caller is not left without its answer.
    EXPECT_EQ(bus.call(kRoot, "Quit").type(), QDBusMessage::ReplyMessage);
    EXPECT_TRUE(QTest::qWaitFor([&] { return port.quits == 1; }, kWaitMs));

    const QDBusMessage open = act(kPlayer, "OpenUri", {QString("file:///x.mp3")});
    EXPECT_EQ(open.type(), QDBusMessage::ErrorMessage);
    const QDBusMessage unknown = act(kPlayer, "Shuffle");
    EXPECT_EQ(unknown.type(), QDBusMessage::ErrorMessage);
    EXPECT_TRUE(port.commands.empty());
}

// A burst from a script or a held key: each call is answered as it comes, also while the
// window is busy, and the window does the burst's work once, as one move.
TEST_F(MprisServiceTest, ABurstIsAnsweredCallByCallAndTakenUpInOneTurn) {
    constexpr int kBurst = 10000;
    port.song = someSong();
    port.statusNow = MprisStatus::kPlaying;
    port.entries = 7;
    std::mutex lock;
    std::condition_variable changed;
    int answered = 0;
    int failed = 0;
    std::vector<std::unique_ptr<QDBusPendingCallWatcher>> watchers;
    for (int i = 0; i < kBurst; ++i) {
        // A tenth of them ask for the window to come to the front.
        const bool raise = i % 10 == 9;
        watchers.push_back(std::make_unique<QDBusPendingCallWatcher>(
            raise ? bus.callLater(kRoot, "Raise") : bus.callLater(kPlayer, "Next")));
        QObject::connect(watchers.back().get(), &QDBusPendingCallWatcher::finished,
                         [&](QDBusPendingCallWatcher* watcher) {
                             std::lock_guard<std::mutex> held(lock);
                             ++answered;
                             failed += watcher->isError();
                             changed.notify_all();
                         });
    }
    // The window reads the library beside its events the while: the answers come all the
    // same, and the work waits for the reading to end.
    WorkBesideEvents::run([&] {
        std::unique_lock<std::mutex> held(lock);
        changed.wait_for(held, std::chrono::milliseconds(kWaitMs),
                         [&] { return answered == kBurst; });
    });
    EXPECT_EQ(answered, kBurst);
    EXPECT_EQ(failed, 0);
    ASSERT_TRUE(QTest::qWaitFor([&] { return !port.skips.empty(); }, kWaitMs));
    EXPECT_EQ(port.skips, std::vector<int>{kBurst - kBurst / 10});
    EXPECT_TRUE(port.commands.empty()) << names(port.commands).size() << " commands";
    EXPECT_EQ(port.raised, 1);
}

TEST_F(MprisServiceTest, SeekAndSetPositionMoveTheSongAndSaySo) {
    port.song = someSong();  // 200.5 s
    port.statusNow = MprisStatus::kPlaying;
    port.position = 50;
    port.tell();
    bus.nextChange();  // announced before the first call: the signals below are the seeks'
    const QString id = mpris::trackId(port.song.file);
    struct Case {
        const char* what;
        QVariantList call;  // Seek (offset) or SetPosition (id, position)
        std::vector<double> seeks;
        std::vector<int> skips;
    };
    const qlonglong second = 1000000;
    // Each starts where the one before left the song.
    const Case cases[] = {
        {"forward", {10 * second}, {60}, {}},
        {"back", {-20 * second}, {40}, {}},
        {"before the start", {-100 * second}, {0}, {}},
        // Past the end the desktop means the next song.
        {"past the end", {201 * second}, {}, {1}},
        {"to a position", {QVariant::fromValue(QDBusObjectPath(id)), 80 * second}, {80}, {}},
        {"to the end",
         {QVariant::fromValue(QDBusObjectPath(id)), qlonglong(200500000)},
         {200.5},
         {}},
        {"for another song",
         {QVariant::fromValue(QDBusObjectPath(mpris::trackId("/other.ogg"))), 80 * second},
         {},
         {}},
        {"past the end", {QVariant::fromValue(QDBusObjectPath(id)), 201 * second}, {}, {}},
        {"before the start", {QVariant::fromValue(QDBusObjectPath(id)), qlonglong(-1)}, {}, {}},
    };
    for (const Case& c : cases) {
        port.seeks.clear();
        port.skips.clear();
        const bool seek = c.call.size() == 1;
        const QDBusMessage answer = act(kPlayer, seek ? "Seek" : "SetPosition", c.call);
        EXPECT_EQ(answer.type(), QDBusMessage::ReplyMessage) << c.what;
        EXPECT_EQ(port.seeks, c.seeks) << (seek ? "Seek " : "SetPosition ") << c.what;
        EXPECT_EQ(port.skips, c.skips) << c.what;
        if (c.seeks.empty())
            continue;
        // Seeked carries the new position; it is the next signal, with none for the others.
        const QJsonObject seeked = bus.nextSignal();
        EXPECT_EQ(seeked["member"].toString(), "Seeked") << c.what;
        EXPECT_EQ(static_cast<qlonglong>(seeked["args"].toArray()[0].toDouble()),
                  static_cast<qlonglong>(c.seeks[0] * second))
            << c.what;
    }

    // Without a song nothing moves.
    port.song = MprisTrack();
    port.seeks.clear();
    act(kPlayer, "Seek", {10 * second});
    EXPECT_TRUE(port.seeks.empty());
    EXPECT_EQ(act(kPlayer, "Seek", {QString("ten")}).type(), QDBusMessage::ErrorMessage);
}

// Desktops move the position on by their own clock from the last Seeked; the service tells
// them of a jump the window tells of (the seek keys, the slider), however short, and of one it
// finds when it looks at the player for another change (a song that starts again), and of
// nothing else.
TEST_F(MprisServiceTest, AJumpMadeInTheWindowIsSaidAsSeeked) {
    port.song = someSong();
    port.statusNow = MprisStatus::kPlaying;
    port.position = 10;
    port.tell();
    bus.nextChange();
    auto seekedTo = [this] {
        const QJsonObject signal = bus.nextSignal();
        EXPECT_EQ(signal["member"].toString(), "Seeked");
        return signal["args"].toArray()[0].toDouble() / 1e6;
    };
    auto volumeTold = [this](int volume) {
        port.volumeNow = volume;
        port.tell();
        EXPECT_EQ(bus.nextChange().keys(), QStringList{"Volume"}) << volume;
    };

    // Playing on as the clock goes, or lagging behind it: no jump. A Seeked would come before
    // the volume's announcement.
    now += 5000;
    port.position = 15;
    volumeTold(60);
    now += 5000;
    port.position = 16;
    volumeTold(61);

    // The seek keys' step of a second, told by the window.
    now += 1000;
    port.position = 18;
    port.tellJump();
    EXPECT_EQ(seekedTo(), 18);
    now += 1000;
    port.position = 30;  // a step forward, told
    port.tellJump();
    EXPECT_EQ(seekedTo(), 30);

    // Paused some time after the last look: it may have played until then, not after.
    port.statusNow = MprisStatus::kPaused;
    now += 10000;
    port.position = 31;
    port.tell();
    EXPECT_EQ(bus.nextChange().keys(), QStringList{"PlaybackStatus"});
    now += 10000;
    port.position = 33;  // the slider moved while paused
    port.tellJump();
    EXPECT_EQ(seekedTo(), 33);

    // Another song starts where it starts: no jump.
    port.statusNow = MprisStatus::kPlaying;
    port.song.file = "/music/next.flac";
    port.position = 0;
    port.tell();
    EXPECT_TRUE(bus.nextChange().contains("Metadata"));
    now += 20000;
    port.position = 20;
    volumeTold(62);
    // The same song again from its start, found as another change is told of.
    now += 1000;
    port.position = 0;
    port.volumeNow = 63;
    port.tell();
    EXPECT_EQ(seekedTo(), 0);
    EXPECT_EQ(bus.nextChange().keys(), QStringList{"Volume"});
    // Without a song there is no position to tell.
    port.song = MprisTrack();
    port.tellJump();
    EXPECT_TRUE(bus.nextChange().contains("Metadata"));
}

// The window's word is announced on the event loop's next turn, with no timer to run: once
// the posted events are delivered the change has gone. A burst of words is one announcement,
// of what changed since the last one.
TEST_F(MprisServiceTest, TheWindowsWordIsAnnouncedOnTheNextTurnWithoutATimer) {
    port.statusNow = MprisStatus::kPlaying;
    port.volumeNow = 30;
    for (int i = 0; i < 3; ++i) port.tell();
    QCoreApplication::sendPostedEvents();
    QJsonObject change = bus.nextChange(true);
    EXPECT_EQ(change.keys(), (QStringList{"PlaybackStatus", "Volume"}));
    EXPECT_EQ(change["PlaybackStatus"].toString(), "Playing");
    EXPECT_DOUBLE_EQ(change["Volume"].toDouble(), 0.3);

    port.volumeNow = 31;
    port.tell();
    port.tell();
    QCoreApplication::sendPostedEvents();
    EXPECT_EQ(bus.nextChange(true).keys(), QStringList{"Volume"});
    // A word with nothing changed says nothing: the next signal is the one of the next change.
    port.tell();
    QCoreApplication::sendPostedEvents();
    port.entries = 4;
    port.tell();
    QCoreApplication::sendPostedEvents();
    EXPECT_EQ(bus.nextChange(true).keys(),
              (QStringList{"CanGoNext", "CanGoPrevious", "CanPause", "CanPlay"}));

    // While the port gathers its new song nothing is said; then the song and the state it
    // plays in go as one change.
    port.pending = true;
    port.statusNow = MprisStatus::kPaused;
    port.tell();
    QCoreApplication::sendPostedEvents();
    port.pending = false;
    port.song = someSong();
    port.tell();
    QCoreApplication::sendPostedEvents();
    const QJsonObject whole = bus.nextChange(true);
    EXPECT_EQ(whole["PlaybackStatus"].toString(), "Paused");
    EXPECT_EQ(whole["Metadata"].toObject()["xesam:title"].toString(), "Song One");
}

TEST_F(MprisServiceTest, ChangesAreAnnouncedOnceAndOnlyWhatChanged) {
    port.statusNow = MprisStatus::kPlaying;
    port.tell();
    QJsonObject change = bus.nextChange();
    EXPECT_EQ(change.keys(), QStringList{"PlaybackStatus"});
    EXPECT_EQ(change["PlaybackStatus"].toString(), "Playing");

    // A position that moves as the song plays is never announced; the next change is the song.
    port.position = 3;
    port.tell();
    port.song = someSong();
    port.entries = 2;
    port.tell();
    change = bus.nextChange();
    EXPECT_FALSE(change.contains("Position"));
    EXPECT_FALSE(change.contains("PlaybackStatus"));
    EXPECT_EQ(change["Metadata"].toObject()["xesam:title"].toString(), "Song One");
    EXPECT_EQ(change["Metadata"].toObject()["mpris:trackid"].toString(),
              mpris::trackId(port.song.file));
    for (const char* can : {"CanGoNext", "CanGoPrevious", "CanSeek"})
        EXPECT_TRUE(change[can].toBool()) << can;

    port.song.title = "Renamed";
    port.tell();
    change = bus.nextChange();
    EXPECT_EQ(change.keys(), QStringList{"Metadata"});

    // The volume set from the bus goes the slider's way and comes back announced; out of
    // range it stops at the ends.
    struct Case {
        QVariant value;
        int slider;
    };
    const Case cases[] = {{0.3, 30}, {1.7, 100}, {-0.5, 0}, {0.004, 0}, {0.996, 100}};
    for (const Case& c : cases) {
        port.volumeNow = 50;
        port.volumes.clear();
        port.tell();
        QJsonObject settled = bus.nextChange();  // back to 50
        EXPECT_EQ(settled.keys(), QStringList{"Volume"});
        EXPECT_EQ(setVolume(c.value).type(), QDBusMessage::ReplyMessage);
        EXPECT_EQ(port.volumes, std::vector<int>{c.slider}) << c.value.toDouble();
        change = bus.nextChange();
        EXPECT_EQ(change.keys(), QStringList{"Volume"});
        EXPECT_DOUBLE_EQ(change["Volume"].toDouble(), c.slider / 100.0);
        EXPECT_DOUBLE_EQ(bus.get(kPlayer, "Volume").toDouble(), c.slider / 100.0);
    }
    port.volumes.clear();
    EXPECT_EQ(setVolume(QString("loud")).type(), QDBusMessage::ErrorMessage);
    const QDBusMessage readOnly = bus.call(
        "org.freedesktop.DBus.Properties", "Set",
        {QString(kPlayer), QString("PlaybackStatus"), QVariant::fromValue(QDBusVariant("Paused"))});
    EXPECT_EQ(readOnly.type(), QDBusMessage::ErrorMessage);
    EXPECT_TRUE(port.volumes.empty());
}

TEST_F(MprisServiceTest, IntrospectionShowsBothInterfaces) {
    const QDBusMessage answer = bus.call("org.freedesktop.DBus.Introspectable", "Introspect");
    ASSERT_EQ(answer.type(), QDBusMessage::ReplyMessage) << answer.errorMessage().toStdString();
    const QString xml = answer.arguments().value(0).toString();
    EXPECT_TRUE(xml.contains("<interface name=\"org.mpris.MediaPlayer2\">"));
    EXPECT_TRUE(xml.contains("<interface name=\"org.mpris.MediaPlayer2.Player\">"));
    EXPECT_TRUE(xml.contains("<property name=\"Volume\" type=\"d\" access=\"readwrite\"/>"));
}

// Without a bus, or with the name held by another player, the program goes on without it;
// the log says why, once.
TEST(MprisServiceStartTest, ABusThatCannotBeHadIsSaidOnce) {
    testsupport::LogCapture log;
    FakePort port;
    {
        MprisService service(port, "jv-mpris-no-such-connection");
        EXPECT_FALSE(service.start());
        EXPECT_FALSE(service.started());
    }
    PrivateBus bus;
    ASSERT_TRUE(bus.ready());
    MprisService first(port, bus.serviceConnection());
    ASSERT_TRUE(first.start());
    const QString other = "jv-mpris-second";
    ASSERT_TRUE(QDBusConnection::connectToBus(bus.address(), other).isConnected());
    {
        MprisService second(port, other.toUtf8().constData());
        EXPECT_FALSE(second.start());
    }
    QDBusConnection::disconnectFromBus(other);
    const std::vector<std::string> lines =
        log.linesStarting("MPRIS: the desktop's media controls cannot reach the player");
    ASSERT_EQ(lines.size(), 2u);
    EXPECT_NE(lines[0].find("no session bus"), std::string::npos) << lines[0];
    EXPECT_NE(lines[1].find("is taken"), std::string::npos) << lines[1];
    // The first is still the one the desktop talks to.
    EXPECT_EQ(bus.get(kRoot, "Identity").toString(), "Jukovant");
}

// The real window on a fake engine, driven from the bus as a phone or playerctl drives it.
TEST(MprisWindowTest, TheDesktopDrivesTheWindow) {
    PrivateBus bus;
    ASSERT_TRUE(bus.ready()) << "dbus-daemon or python3-dbus is missing";
    WindowHome home;
    ScopedEnv cache("XDG_CACHE_HOME", home.path("cache").c_str());
    CPlayerDlg window(home.options());
    ASSERT_EQ(window.OnInitDialog(), -1);
    window.show();
    ASSERT_NE(window.player()->majorVersion(), 0);
    WindowMprisPort port(window, MprisArtCache::defaultFolder());
    // The clock stands still, as the fake engine's position does while it plays.
    MprisService service(port, bus.serviceConnection(), [] { return qint64(0); });
    ASSERT_TRUE(service.start());
    fs::create_directories(home.path("music"));
    for (const char* name : {"tagged.flac", "art.flac"}) {
        const std::string file = home.path("music") + "/" + name;
        fs::copy_file(fixture(name), file);
        ASSERT_EQ(window.musicLib().addFileToPlaylist(file.c_str()), 1);
    }
    // Songs of 200 s, as the fake engine plays them.
    for (SongListNode* node = window.musicLib().playlist().first; node; node = node->next)
        node->song->set("TLEN", "200000");
    window.playlist().updatePlaylist(0);
    FakeEngine& engine = *home.engine;
    window.loop()->playRow(0);
    // A call and the window's turn after it.
    auto act = [&](const char* member, const QVariantList& arguments = {}) {
        bus.call(kPlayer, member, arguments);
        service.takeUpCalls();
    };

    QJsonObject change = bus.nextChange();
    EXPECT_EQ(change["PlaybackStatus"].toString(), "Playing");
    QJsonObject song = change["Metadata"].toObject();
    EXPECT_EQ(song["xesam:title"].toString(), "Flac Title");
    EXPECT_EQ(song["xesam:artist"].toArray(), QJsonArray{"Flac Artist"});
    EXPECT_EQ(song["mpris:length"].toDouble(), 200e6);
    EXPECT_FALSE(song.contains("mpris:artUrl"));

    // Pause pauses, a second Pause leaves the pause alone, Play goes on.
    engine.take();
    act("Pause");
    EXPECT_EQ(bus.get(kPlayer, "PlaybackStatus").toString(), "Paused");
    act("Pause");
    EXPECT_EQ(bus.get(kPlayer, "PlaybackStatus").toString(), "Paused");
    EXPECT_EQ(bus.nextChange()["PlaybackStatus"].toString(), "Paused");
    act("Play");
    EXPECT_EQ(bus.nextChange()["PlaybackStatus"].toString(), "Playing");
    const std::vector<std::string> calls = engine.take();
    EXPECT_EQ(std::count(calls.begin(), calls.end(), "pause"), 1);
    EXPECT_EQ(std::count(calls.begin(), calls.end(), "resume"), 1);

    // A position goes the way of the seek keys: the engine moves and so does the slider.
    const QString id = mpris::trackId(home.path("music").c_str() + CString("/tagged.flac"));
    act("SetPosition", {QVariant::fromValue(QDBusObjectPath(id)), qlonglong(50e6)});
    EXPECT_EQ(engine.positionValue, 50.0);
    EXPECT_EQ(window.positionSlider(), 25);
    EXPECT_EQ(bus.nextSignal()["member"].toString(), "Seeked");
    EXPECT_EQ(bus.get(kPlayer, "Position").toLongLong(), qlonglong(50e6));

    // Next: the second song with its picture, kept in the cache for the desktop to show.
    act("Next");
    change = bus.nextChange();
    song = change["Metadata"].toObject();
    EXPECT_EQ(song["xesam:title"].toString(), "With Art");
    EXPECT_NE(song["mpris:trackid"].toString(), id);
    const QString art = QUrl(song["mpris:artUrl"].toString()).toLocalFile();
    EXPECT_TRUE(art.startsWith(QString::fromStdString(home.path("cache") + "/jukovant/art/")))
        << art.toStdString();
    EXPECT_EQ(TempDir::read(art.toUtf8().constData()).size(), 233u);
    EXPECT_EQ(window.loop()->playlistIndex(), 1);

    // The volume from the bus moves the slider and reaches the engine as the slider's would.
    bus.setVolume(0.25);
    service.takeUpCalls();
    EXPECT_EQ(window.volumeSlider(), 25);
    EXPECT_TRUE(QTest::qWaitFor([&] { return engine.volumeValue == 25; }, kWaitMs));
    EXPECT_EQ(window.loop()->baseVolume(), 25);
    EXPECT_DOUBLE_EQ(bus.nextChange()["Volume"].toDouble(), 0.25);
    window.controls().volumeSlider()->setPos(60, TRUE);  // the knob dragged in the window
    EXPECT_DOUBLE_EQ(bus.nextChange()["Volume"].toDouble(), 0.6);

    act("Stop");
    EXPECT_EQ(bus.nextChange()["PlaybackStatus"].toString(), "Stopped");
    window.close();
}

// The song as the desktop is told of it: the tags the library holds, without its stand-in for
// a missing one, and the library's length, which it measured from the file's frames, where
// the engine believes a VBR header that can be minutes off. The engine's length serves only a
// song the library has none for; a desktop may seek in a song of either length.
TEST(MprisWindowTest, TheSongIsToldAsTheLibraryHasIt) {
    WindowHome home;
    CPlayerDlg window(home.options());
    ASSERT_EQ(window.OnInitDialog(), -1);
    WindowMprisPort port(window, "");
    struct Case {
        const char* file;
        std::vector<std::pair<const char*, const char*>> tags;
        double engineLength;
        const char* title;
        QStringList artist, genre;
        const char* album;  // "" for none
        qlonglong length;   // microseconds, 0 for none
    };
    const char* const unknown = CSong::kUnknown;
    const Case cases[] = {
        {"placeholders.mp3",
         {{"TIT2", unknown},
          {"TPE1", unknown},
          {"TALB", unknown},
          {"TCON", unknown},
          {"TLEN", "800"}},
         210,
         "placeholders",
         {},
         {},
         "",
         800000},
        {"blanks.mp3",
         {{"TIT2", "Real Title"},
          {"TPE1", "   "},
          {"TALB", "Album"},
          {"TCON", "\t"},
          {"TLEN", "2000"}},
         210,
         "Real Title",
         {},
         {},
         "Album",
         2000000},
        {"tagged.mp3",
         {{"TIT2", "T"}, {"TPE1", "Artist"}, {"TCON", "Jazz"}, {"TLEN", "187000"}},
         0,
         "T",
         {"Artist"},
         {"Jazz"},
         "",
         187000000},
        {"no-length.mp3", {{"TIT2", "T"}}, 210, "T", {}, {}, "", 210000000},
        {"bad-length.mp3", {{"TLEN", "12abc"}}, 3, "bad-length", {}, {}, "", 3000000},
        {"negative-length.mp3", {{"TLEN", "-5"}}, 0, "negative-length", {}, {}, "", 0},
        {"huge-length.mp3", {{"TLEN", "99999999999999999999"}}, 0, "huge-length", {}, {}, "", 0},
    };
    fs::create_directories(home.path("music"));
    for (const Case& c : cases) {
        const std::string file = home.path("music") + "/" + c.file;
        fs::copy_file(fixture("cbr.mp3"), file);
        SongPtr song(new CSong);
        song->set("FILE", file.c_str());
        for (const auto& [key, value] : c.tags) song->set(key, value);
        window.musicLib().addSongToPlaylist(song);
    }
    window.playlist().updatePlaylist(0);
    // The song is described on the port's thread: its description is waited for.
    auto playAndWait = [&](int row) {
        window.loop()->playRow(row);
        const CString file = window.musicLib().playlist().songAt(row)->get("FILE", FALSE);
        EXPECT_TRUE(QTest::qWaitFor([&] { return port.track().file == file; }, kWaitMs))
            << file.str();
    };
    int row = 0;
    for (const Case& c : cases) {
        home.engine->durationValue = c.engineLength;
        playAndWait(row++);
        const QVariantMap properties = mpris::playerProperties(port, false);
        const QVariantMap song = properties["Metadata"].toMap();
        EXPECT_EQ(song["xesam:title"].toString().toStdString(), c.title) << c.file;
        EXPECT_EQ(song.value("xesam:artist").toStringList(), c.artist)
            << c.file << ": " << song.value("xesam:artist").toStringList().join("|").toStdString();
        EXPECT_EQ(song.value("xesam:genre").toStringList(), c.genre)
            << c.file << ": " << song.value("xesam:genre").toStringList().join("|").toStdString();
        EXPECT_EQ(song.value("xesam:album").toString().toStdString(), c.album) << c.file;
        EXPECT_EQ(song.contains("xesam:album"), *c.album != 0) << c.file;
        EXPECT_EQ(song.value("mpris:length").toLongLong(), c.length) << c.file;
        EXPECT_EQ(song.contains("mpris:length"), c.length > 0) << c.file;
        EXPECT_EQ(properties["CanSeek"].toBool(), c.length > 0) << c.file;
    }
    // A Seek goes as far as the library's length, not the engine's.
    home.engine->durationValue = 210;
    playAndWait(1);  // 2 s long
    port.seekTo(1.5);
    EXPECT_EQ(home.engine->positionValue, 1.5);

    // A second of VBR mp3 whose Xing header claims 3:30, in 8,039 frames of 1,152 samples at
    // 44.1 kHz and 1,000,000 bytes, as the header of a file cut short does: the engine
    // believes it, the library counts the frames the file holds.
    std::string bytes = TempDir::read(fixture("vbr.mp3").c_str());
    const size_t xing = bytes.find("Xing");
    ASSERT_NE(xing, std::string::npos);
    ASSERT_EQ(bytes[xing + 7] & 3, 3) << "the header carries no frame or byte count";
    const char counts[] = {0, 0, 0x1f, 0x67, 0, 0x0f, 0x42, 0x40};
    bytes.replace(xing + 8, 8, counts, 8);
    const std::string lying = home.path("music") + "/lying.mp3";
    TempDir::write(lying.c_str(), bytes);
    ASSERT_EQ(window.musicLib().addFileToPlaylist(lying.c_str()), 1);
    window.playlist().updatePlaylist(0);
    playAndWait(static_cast<int>(std::size(cases)));
    const qlonglong length = mpris::metadata(port.track()).value("mpris:length").toLongLong();
    EXPECT_GT(length, 900000);
    EXPECT_LT(length, 1200000);
    window.close();
}

// The song is described for the desktop without a file opened on the window's thread: a song
// the library holds goes by its record, one it does not (a quick play of a file elsewhere) by
// its own tags, read on the port's thread, and the picture of either is read there too.
TEST(MprisWindowTest, NoFileIsReadOnTheWindowsThreadForTheSong) {
    WindowHome home;
    CPlayerDlg window(home.options());
    ASSERT_EQ(window.OnInitDialog(), -1);
    // Each read notes the thread it ran on.
    std::mutex lock;
    std::vector<std::thread::id> pictureReads, tagReads;
    struct CountingReader : TrackReader {
        CountingReader(std::mutex& lock, std::vector<std::thread::id>& reads)
            : lock(lock), reads(reads) {}
        CString readComments(const CString&, double*) override { return ""; }
        bool readPicture(const CString&, const CString&, std::vector<BYTE>&) override {
            std::lock_guard<std::mutex> held(lock);
            reads.push_back(std::this_thread::get_id());
            return false;
        }
        std::mutex& lock;
        std::vector<std::thread::id>& reads;
    } pictures(lock, pictureReads);
    auto readTags = [&](const CString& file) {
        std::lock_guard<std::mutex> held(lock);
        tagReads.push_back(std::this_thread::get_id());
        SongPtr song(new CSong);
        song->set("FILE", file);
        song->set("TIT2", "Its Own Title");
        song->set("TLEN", "90000");
        return song;
    };
    WindowMprisPort port(window, home.path("cache").c_str(), &pictures, readTags);
    fs::create_directories(home.path("music"));
    const std::string listed = home.path("music") + "/listed.mp3";
    const std::string elsewhere = home.path("music") + "/elsewhere.mp3";
    fs::copy_file(fixture("cbr.mp3"), listed);
    fs::copy_file(fixture("cbr.mp3"), elsewhere);
    SongPtr entry(new CSong);
    entry->set("FILE", listed.c_str());
    entry->set("TIT2", "Library Title");
    entry->set("TLEN", "120000");
    window.musicLib().addSongToPlaylist(entry);
    window.playlist().updatePlaylist(0);
    const std::thread::id windowThread = std::this_thread::get_id();
    auto shown = [&](const char* title) {
        return QTest::qWaitFor([&] { return port.track().title == title; }, kWaitMs);
    };

    window.loop()->playRow(0);
    ASSERT_TRUE(shown("Library Title"));
    EXPECT_EQ(port.track().lengthSeconds, 120);
    {
        std::lock_guard<std::mutex> held(lock);
        EXPECT_TRUE(tagReads.empty());
        EXPECT_FALSE(pictureReads.empty());
    }

    window.loop()->quickPlay(elsewhere.c_str(), "elsewhere");
    ASSERT_TRUE(shown("Its Own Title"));
    EXPECT_EQ(port.track().lengthSeconds, 90);
    std::lock_guard<std::mutex> held(lock);
    ASSERT_EQ(tagReads.size(), 1u);
    EXPECT_NE(tagReads[0], windowThread);
    // The playlist's song may have been opened twice (as it was added, and played): each of
    // its pictures, and the quick play's, was read away from the window.
    ASSERT_GE(pictureReads.size(), 2u);
    for (const std::thread::id& reader : pictureReads) EXPECT_NE(reader, windowThread);
}

// One move of n entries lands where n of the window's Next (or Previous) commands land one
// by one, from anywhere in the playlist, and opens one song instead of n; it ends a pause as
// Next ends it.
TEST(MprisWindowTest, AMoveLandsWhereTheWindowsCommandsLandOneByOne) {
    WindowHome home;
    CPlayerDlg window(home.options());
    ASSERT_EQ(window.OnInitDialog(), -1);
    WindowMprisPort port(window, "");
    fs::create_directories(home.path("music"));
    for (int i = 0; i < 5; ++i) {
        const std::string file = home.path("music") + "/" + std::to_string(i) + ".mp3";
        fs::copy_file(fixture("cbr.mp3"), file);
        ASSERT_EQ(window.musicLib().addFileToPlaylist(file.c_str()), 1);
    }
    window.playlist().updatePlaylist(0);
    PlaybackLoop& loop = *window.loop();
    FakeEngine& engine = *home.engine;
    // -1: nothing played yet.
    auto startAt = [&](int row) {
        if (row < 0)
            loop.playlistCleared();
        else
            loop.playRow(row);
    };
    auto loads = [&engine] {
        const std::vector<std::string> calls = engine.take();
        return std::count_if(calls.begin(), calls.end(),
                             [](const std::string& call) { return call.rfind("load ", 0) == 0; });
    };
    for (int start : {-1, 0, 2, 4}) {
        for (int entries : {1, 2, 7, 12, -1, -2, -7, -12, 0}) {
            // Next then Previous before anything played lands on the last entry; the move of
            // none plays the first.
            if (start < 0 && entries == 0)
                continue;
            startAt(start);
            if (entries == 0) {
                window.runCommand(MainCommand::kNextSong);
                window.runCommand(MainCommand::kPreviousSong);
            }
            for (int i = 0; i < std::abs(entries); ++i)
                window.runCommand(entries > 0 ? MainCommand::kNextSong
                                              : MainCommand::kPreviousSong);
            const int oneByOne = loop.playlistIndex();
            startAt(start);
            engine.take();
            port.skip(entries);
            EXPECT_EQ(loop.playlistIndex(), oneByOne) << "from " << start << " by " << entries;
            EXPECT_EQ(loads(), 1) << "from " << start << " by " << entries;
            EXPECT_EQ(port.status(), MprisStatus::kPlaying);
        }
    }

    loop.playRow(2);
    window.runCommand(MainCommand::kPause);
    ASSERT_EQ(port.status(), MprisStatus::kPaused);
    port.skip(1);
    EXPECT_EQ(loop.playlistIndex(), 3);
    EXPECT_EQ(port.status(), MprisStatus::kPlaying);
    EXPECT_FALSE(loop.isPaused());
    // The next play/pause pauses the new song instead of ending a pause that is over.
    window.runCommand(MainCommand::kPlayPause);
    EXPECT_EQ(port.status(), MprisStatus::kPaused);
    window.close();
}

// Quit from the desktop while a box is open over the window cancels the box first, then
// closes the window, instead of leaving the box running over a closed window.
TEST(MprisWindowTest, QuitClosesABoxOpenOverTheWindow) {
    WindowHome home;
    CPlayerDlg window(home.options());
    ASSERT_EQ(window.OnInitDialog(), -1);
    window.show();
    WindowMprisPort port(window, "");
    QDialog box(&window);
    box.setModal(true);
    QTimer::singleShot(0, &box, [&] { port.quit(); });
    QTimer::singleShot(kWaitMs, &box, &QDialog::accept);  // ends the test's wait should Quit not
    EXPECT_EQ(box.exec(), QDialog::Rejected);
    EXPECT_TRUE(QTest::qWaitFor([&] { return !window.isVisible(); }, kWaitMs));
}

// A scan's progress whose task, at its first step, waits until it is asked to stop (or the
// test's patience ends), so that Quit comes while the scan runs.
class ProgressUntilAborted : public CProgressDlg {
public:
    explicit ProgressUntilAborted(BOOL allowAbort) : CProgressDlg(nullptr, FALSE, allowAbort) {}
    void setPos(int pos) override {
        CProgressDlg::setPos(pos);
        if (waited_.exchange(true))
            return;
        const auto end = std::chrono::steady_clock::now() + std::chrono::milliseconds(kWaitMs);
        while (!aborted.load() && std::chrono::steady_clock::now() < end)
            std::this_thread::sleep_for(std::chrono::milliseconds(1));
    }

private:
    std::atomic<bool> waited_{false};
};

// Quit during a Complete Rebuild stops the scan as its Abort button does and ends the program
// once it has stopped, rather than closing the window over a scan that goes on unseen and
// whose summary then stands alone.
TEST(MprisWindowTest, QuitDuringACompleteRebuildStopsTheScanAndThenCloses) {
    WindowHome home;
    testsupport::LogCapture log;
    CPlayerDlg::Options options = home.options();
    options.progressDialogs = [](BOOL allowAbort) -> std::unique_ptr<ProgressDialog> {
        return std::make_unique<ProgressUntilAborted>(allowAbort);
    };
    CPlayerDlg window(options);
    ASSERT_EQ(window.OnInitDialog(), -1);
    window.show();
    WindowMprisPort port(window, "");
    fs::create_directories(home.path("music"));
    for (int i = 0; i < 5; ++i)
        fs::copy_file(fixture("cbr.mp3"), home.path("music") + "/" + std::to_string(i) + ".mp3");
    CStringArray folders;
    folders.Add(home.path("music").c_str());
    window.settings().addFolders(folders);
    // Notes at the window's close whether the scan had said it stopped.
    struct CloseSpy : QObject {
        explicit CloseSpy(testsupport::LogCapture& log) : log_(log) {}
        bool eventFilter(QObject*, QEvent* event) override {
            if (event->type() == QEvent::Close && !closed) {
                closed = true;
                scanStoppedFirst = !log_.linesStarting("The rebuild did not finish").empty();
            }
            return false;
        }
        testsupport::LogCapture& log_;
        bool closed = false;
        bool scanStoppedFirst = false;
    } spy(log);
    window.installEventFilter(&spy);
    bool quitDuringScan = false;
    whenModal<CProgressDlg>([&](CProgressDlg&) {
        quitDuringScan = true;
        port.quit();
    });
    window.library().OnMenuCompleteRebuild();

    ASSERT_TRUE(quitDuringScan);
    EXPECT_FALSE(log.linesStarting("The rebuild did not finish").empty());
    for (const MessageBoxRequest& box : home.prompter.boxes())
        EXPECT_NE(box.caption.str(), "Search Results") << box.text.str();
    // The window closes, and only once the scan had stopped (how soon after depends on the
    // machine: the spy notes what the log held when the close came).
    EXPECT_TRUE(QTest::qWaitFor([&] { return !window.isVisible(); }, kWaitMs));
    EXPECT_TRUE(spy.closed);
    EXPECT_TRUE(spy.scanStoppedFirst);
}

// While the library is read beside the event loop, Quit waits for the reading to end, as the
// window's other calls do.
TEST(MprisWindowTest, QuitWaitsForTheLibraryReadBesideTheWindow) {
    WindowHome home;
    CPlayerDlg window(home.options());
    ASSERT_EQ(window.OnInitDialog(), -1);
    window.show();
    WindowMprisPort port(window, "");
    std::atomic<bool> asked{false};
    bool shownAfterQuit = false;
    QTimer::singleShot(0, &window, [&] {
        port.quit();
        QApplication::processEvents();
        shownAfterQuit = window.isVisible();
        asked = true;
    });
    WorkBesideEvents::run([&] {
        const auto end = std::chrono::steady_clock::now() + std::chrono::milliseconds(kWaitMs);
        while (!asked.load() && std::chrono::steady_clock::now() < end)
            std::this_thread::sleep_for(std::chrono::milliseconds(1));
    });
    EXPECT_TRUE(asked.load());
    EXPECT_TRUE(shownAfterQuit);
    EXPECT_TRUE(QTest::qWaitFor([&] { return !window.isVisible(); }, kWaitMs));
}

}  // namespace
