// The player on a bus of the test's own as the desktop's media controls see it: the calls run
// the window's commands, the properties tell the player's state and song, changes are
// announced, and a bus that cannot be had is said once in the log. The first tests stand a
// fake port in for the window; the last drives the real main window on a fake engine.
#include <gtest/gtest.h>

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
#include <filesystem>
#include <string>
#include <vector>

#include "player/MprisArtCache.h"
#include "player/MprisProperties.h"
#include "player/MprisService.h"
#include "player/WindowMprisPort.h"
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
    std::vector<double> seeks;
    std::vector<int> volumes;
    int raised = 0;
    int quits = 0;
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
    // The properties the next PropertiesChanged announced.
    QJsonObject nextChange() {
        const QJsonObject signal = nextSignal();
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
    };
    const Case cases[] = {
        {"Play", MprisStatus::kStopped, {MainCommand::kPlay}},
        {"Play", MprisStatus::kPaused, {MainCommand::kPlay}},
        {"PlayPause", MprisStatus::kPlaying, {MainCommand::kPlayPause}},
        {"Stop", MprisStatus::kPlaying, {MainCommand::kStop}},
        {"Next", MprisStatus::kPlaying, {MainCommand::kNextSong}},
        {"Previous", MprisStatus::kPaused, {MainCommand::kPreviousSong}},
        {"Pause", MprisStatus::kPlaying, {MainCommand::kPause}},
        // The window's Pause resumes from a pause: a desktop's Pause must not.
        {"Pause", MprisStatus::kPaused, {}},
        {"Pause", MprisStatus::kStopped, {}},
    };
    for (const Case& c : cases) {
        port.commands.clear();
        port.statusNow = c.before;
        const QDBusMessage answer = bus.call(kPlayer, c.method);
        EXPECT_EQ(answer.type(), QDBusMessage::ReplyMessage) << c.method;
        EXPECT_EQ(names(port.commands), names(c.commands))
            << c.method << " from " << static_cast<int>(c.before);
    }

    EXPECT_EQ(bus.call(kRoot, "Raise").type(), QDBusMessage::ReplyMessage);
    EXPECT_EQ(port.raised, 1);
    // Quit answers first and closes after: the caller is not left without its answer.
    EXPECT_EQ(bus.call(kRoot, "Quit").type(), QDBusMessage::ReplyMessage);
    QTRY_COMPARE_WITH_TIMEOUT(port.quits, 1, kWaitMs);

    const QDBusMessage open = bus.call(kPlayer, "OpenUri", {QString("file:///x.mp3")});
    EXPECT_EQ(open.type(), QDBusMessage::ErrorMessage);
    const QDBusMessage unknown = bus.call(kPlayer, "Shuffle");
    EXPECT_EQ(unknown.type(), QDBusMessage::ErrorMessage);
    EXPECT_TRUE(port.commands.empty());
}

TEST_F(MprisServiceTest, SeekAndSetPositionMoveTheSongAndSaySo) {
    port.song = someSong();  // 200.5 s
    port.statusNow = MprisStatus::kPlaying;
    port.position = 50;
    bus.nextChange();  // announced before the first call: the signals below are the seeks'
    const QString id = mpris::trackId(port.song.file);
    struct Case {
        const char* what;
        QVariantList call;  // Seek (offset) or SetPosition (id, position)
        std::vector<double> seeks;
        std::vector<MainCommand> commands;
    };
    const qlonglong second = 1000000;
    // Each starts where the one before left the song.
    const Case cases[] = {
        {"forward", {10 * second}, {60}, {}},
        {"back", {-20 * second}, {40}, {}},
        {"before the start", {-100 * second}, {0}, {}},
        // Past the end the desktop means the next song.
        {"past the end", {201 * second}, {}, {MainCommand::kNextSong}},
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
        port.commands.clear();
        const bool seek = c.call.size() == 1;
        const QDBusMessage answer = bus.call(kPlayer, seek ? "Seek" : "SetPosition", c.call);
        EXPECT_EQ(answer.type(), QDBusMessage::ReplyMessage) << c.what;
        EXPECT_EQ(port.seeks, c.seeks) << (seek ? "Seek " : "SetPosition ") << c.what;
        EXPECT_EQ(names(port.commands), names(c.commands)) << c.what;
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
    bus.call(kPlayer, "Seek", {10 * second});
    EXPECT_TRUE(port.seeks.empty());
    EXPECT_EQ(bus.call(kPlayer, "Seek", {QString("ten")}).type(), QDBusMessage::ErrorMessage);
}

// Desktops move the position on by their own clock from the last Seeked; the service tells
// them of a jump made in the window (the seek keys, the slider), and of nothing else.
TEST_F(MprisServiceTest, AJumpMadeInTheWindowIsSaidAsSeeked) {
    port.song = someSong();
    port.statusNow = MprisStatus::kPlaying;
    port.position = 10;
    bus.nextChange();
    auto seekedTo = [this] {
        const QJsonObject signal = bus.nextSignal();
        EXPECT_EQ(signal["member"].toString(), "Seeked");
        return signal["args"].toArray()[0].toDouble() / 1e6;
    };

    // Playing on as the clock goes, or lagging behind it: no jump. The volume's announcement
    // comes from a look after the change; a Seeked would come before it.
    now += 5000;
    port.position = 15;
    port.volumeNow = 60;
    EXPECT_EQ(bus.nextChange().keys(), QStringList{"Volume"});
    now += 5000;
    port.position = 16;
    port.volumeNow = 61;
    EXPECT_EQ(bus.nextChange().keys(), QStringList{"Volume"});

    now += 1000;
    port.position = 46;  // a step forward
    EXPECT_EQ(seekedTo(), 46);
    now += 1000;
    port.position = 30;  // a step back
    EXPECT_EQ(seekedTo(), 30);

    // Paused some time after the last look: it may have played until then, not after.
    port.statusNow = MprisStatus::kPaused;
    now += 10000;
    port.position = 31;
    EXPECT_EQ(bus.nextChange().keys(), QStringList{"PlaybackStatus"});
    now += 10000;
    port.position = 33;  // the slider moved while paused
    EXPECT_EQ(seekedTo(), 33);

    // Another song starts where it starts: no jump.
    port.song.file = "/music/next.flac";
    port.position = 0;
    EXPECT_TRUE(bus.nextChange().contains("Metadata"));
    port.volumeNow = 62;
    EXPECT_EQ(bus.nextChange().keys(), QStringList{"Volume"});
}

TEST_F(MprisServiceTest, ChangesAreAnnouncedOnceAndOnlyWhatChanged) {
    port.statusNow = MprisStatus::kPlaying;
    QJsonObject change = bus.nextChange();
    EXPECT_EQ(change.keys(), QStringList{"PlaybackStatus"});
    EXPECT_EQ(change["PlaybackStatus"].toString(), "Playing");

    // A position that moves as the song plays is never announced; the next change is the song.
    port.position = 3;
    port.song = someSong();
    port.entries = 2;
    change = bus.nextChange();
    EXPECT_FALSE(change.contains("Position"));
    EXPECT_FALSE(change.contains("PlaybackStatus"));
    EXPECT_EQ(change["Metadata"].toObject()["xesam:title"].toString(), "Song One");
    EXPECT_EQ(change["Metadata"].toObject()["mpris:trackid"].toString(),
              mpris::trackId(port.song.file));
    for (const char* can : {"CanGoNext", "CanGoPrevious", "CanSeek"})
        EXPECT_TRUE(change[can].toBool()) << can;

    port.song.title = "Renamed";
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
        QJsonObject settled = bus.nextChange();  // back to 50
        EXPECT_EQ(settled.keys(), QStringList{"Volume"});
        EXPECT_EQ(bus.setVolume(c.value).type(), QDBusMessage::ReplyMessage);
        EXPECT_EQ(port.volumes, std::vector<int>{c.slider}) << c.value.toDouble();
        change = bus.nextChange();
        EXPECT_EQ(change.keys(), QStringList{"Volume"});
        EXPECT_DOUBLE_EQ(change["Volume"].toDouble(), c.slider / 100.0);
        EXPECT_DOUBLE_EQ(bus.get(kPlayer, "Volume").toDouble(), c.slider / 100.0);
    }
    port.volumes.clear();
    EXPECT_EQ(bus.setVolume(QString("loud")).type(), QDBusMessage::ErrorMessage);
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
    window.playlist().updatePlaylist(0);
    window.loop()->playRow(0);
    FakeEngine& engine = *home.engine;

    QJsonObject change = bus.nextChange();
    EXPECT_EQ(change["PlaybackStatus"].toString(), "Playing");
    QJsonObject song = change["Metadata"].toObject();
    EXPECT_EQ(song["xesam:title"].toString(), "Flac Title");
    EXPECT_EQ(song["xesam:artist"].toArray(), QJsonArray{"Flac Artist"});
    EXPECT_EQ(song["mpris:length"].toDouble(), 200e6);  // the engine's length
    EXPECT_FALSE(song.contains("mpris:artUrl"));

    // Pause pauses, a second Pause leaves the pause alone, Play goes on.
    engine.take();
    bus.call(kPlayer, "Pause");
    EXPECT_EQ(bus.get(kPlayer, "PlaybackStatus").toString(), "Paused");
    bus.call(kPlayer, "Pause");
    EXPECT_EQ(bus.get(kPlayer, "PlaybackStatus").toString(), "Paused");
    EXPECT_EQ(bus.nextChange()["PlaybackStatus"].toString(), "Paused");
    bus.call(kPlayer, "Play");
    EXPECT_EQ(bus.nextChange()["PlaybackStatus"].toString(), "Playing");
    const std::vector<std::string> calls = engine.take();
    EXPECT_EQ(std::count(calls.begin(), calls.end(), "pause"), 1);
    EXPECT_EQ(std::count(calls.begin(), calls.end(), "resume"), 1);

    // A position goes the way of the seek keys: the engine moves and so does the slider.
    const QString id = mpris::trackId(home.path("music").c_str() + CString("/tagged.flac"));
    bus.call(kPlayer, "SetPosition", {QVariant::fromValue(QDBusObjectPath(id)), qlonglong(50e6)});
    EXPECT_EQ(engine.positionValue, 50.0);
    EXPECT_EQ(window.positionSlider(), 25);
    EXPECT_EQ(bus.nextSignal()["member"].toString(), "Seeked");
    EXPECT_EQ(bus.get(kPlayer, "Position").toLongLong(), qlonglong(50e6));

    // Next: the second song with its picture, kept in the cache for the desktop to show.
    bus.call(kPlayer, "Next");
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
    EXPECT_EQ(window.volumeSlider(), 25);
    EXPECT_TRUE(QTest::qWaitFor([&] { return engine.volumeValue == 25; }, kWaitMs));
    EXPECT_EQ(window.loop()->baseVolume(), 25);
    EXPECT_DOUBLE_EQ(bus.nextChange()["Volume"].toDouble(), 0.25);
    window.setVolumeSlider(60);  // the knob dragged in the window
    EXPECT_DOUBLE_EQ(bus.nextChange()["Volume"].toDouble(), 0.6);

    bus.call(kPlayer, "Stop");
    EXPECT_EQ(bus.nextChange()["PlaybackStatus"].toString(), "Stopped");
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
    QTRY_VERIFY_WITH_TIMEOUT(!window.isVisible(), kWaitMs);
}

}  // namespace
