// The screen saver is held off while music plays and let go when it stops or pauses: the
// hold follows the player's states through the window, once each way; a desktop without the
// service is said once in the log.
#include <gtest/gtest.h>

#include <QApplication>
#include <QDBusConnection>
#include <QProcess>
#include <QTest>
#include <filesystem>
#include <string>
#include <vector>

#include "player/desktop/ScreenSaverInhibitor.h"
#include "tests/player/mainwindow/WindowHome.h"
#include "tests/support/Fixtures.h"
#include "tests/support/LogCapture.h"
#include "tests/support/TempDir.h"

namespace {

namespace fs = std::filesystem;

// Records the calls in a list that outlives it; refuses them while `refuse` is set.
class FakeInhibitService : public InhibitService {
public:
    explicit FakeInhibitService(std::vector<std::string>& calls) : calls(calls) {}
    std::optional<uint32_t> inhibit(const CString& application, const CString&,
                                    CString& failure) override {
        calls.push_back("inhibit " + application.str());
        if (refuse) {
            failure = "no such service";
            return std::nullopt;
        }
        return nextCookie++;
    }
    void uninhibit(uint32_t cookie) override {
        calls.push_back("uninhibit " + std::to_string(cookie));
    }
    std::vector<std::string>& calls;
    bool refuse = false;
    uint32_t nextCookie = 7;
};

TEST(ScreenSaverInhibitorTest, OneHoldWhilePlayingAndAFailureSaidOnce) {
    testsupport::LogCapture log;
    std::vector<std::string> calls;
    auto owned = std::make_unique<FakeInhibitService>(calls);
    FakeInhibitService& service = *owned;
    {
        ScreenSaverInhibitor inhibitor(std::move(owned));
        inhibitor.setPlaying(true);
        inhibitor.setPlaying(true);  // the next song: still the same hold
        EXPECT_TRUE(inhibitor.holding());
        inhibitor.setPlaying(false);
        inhibitor.setPlaying(false);
        EXPECT_EQ(calls, (std::vector<std::string>{"inhibit Jukovant", "uninhibit 7"}));

        service.refuse = true;
        inhibitor.setPlaying(true);
        inhibitor.setPlaying(true);
        EXPECT_FALSE(inhibitor.holding());
        EXPECT_EQ(log.linesStarting("ScreenSaver: the screen saver cannot be held off").size(), 1u);
        service.refuse = false;
        inhibitor.setPlaying(true);
        EXPECT_TRUE(inhibitor.holding());
        calls.clear();
    }
    // A hold still taken goes with the inhibitor.
    EXPECT_EQ(calls, (std::vector<std::string>{"uninhibit 8"}));
}

TEST(ScreenSaverInhibitorTest, TheWindowHoldsItWhilePlayingOnly) {
    WindowHome home;
    std::vector<std::string> calls;
    ScreenSaverInhibitor inhibitor(std::make_unique<FakeInhibitService>(calls));
    CPlayerDlg::Options options = home.options();
    options.inhibitor = &inhibitor;
    CPlayerDlg window(options);
    ASSERT_EQ(window.OnInitDialog(), -1);
    window.show();
    ASSERT_NE(window.player()->majorVersion(), 0);
    fs::create_directories(home.path("music"));
    const std::string file = home.path("music") + "/tagged.flac";
    fs::copy_file(fixture("tagged.flac"), file);
    ASSERT_EQ(window.musicLib().addFileToPlaylist(file.c_str()), 1);
    window.playlist().updatePlaylist(0);

    window.loop()->playRow(0);
    EXPECT_TRUE(inhibitor.holding());
    window.loop()->Pause();
    EXPECT_FALSE(inhibitor.holding());
    window.loop()->Pause();  // resumes
    EXPECT_TRUE(inhibitor.holding());
    window.loop()->Stop();
    EXPECT_FALSE(inhibitor.holding());
    // Holds and releases alternate: never a second hold over one still taken.
    for (size_t i = 0; i < calls.size(); ++i)
        EXPECT_EQ(calls[i].rfind(i % 2 == 0 ? "inhibit" : "uninhibit", 0), 0u) << i;
}

// The real calls on a bus of the test's own, to a stand-in for the desktop's service.
TEST(ScreenSaverInhibitorTest, TheDesktopsServiceIsAskedOnTheBus) {
    TempDir dir;
    QProcess daemon;
    daemon.start("dbus-daemon", {"--session", "--nofork", "--print-address=1"});
    ASSERT_TRUE(daemon.waitForStarted(30000)) << "dbus-daemon is not installed";
    ASSERT_TRUE(QTest::qWaitFor([&] { return daemon.canReadLine(); }, 30000));
    const QString address = QString::fromUtf8(daemon.readLine()).trimmed();
    const std::string record = dir.file("calls.txt").str();
    QProcess service;
    QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
    environment.insert("DBUS_SESSION_BUS_ADDRESS", address);
    service.setProcessEnvironment(environment);
    service.start("/usr/bin/python3",
                  {QString::fromUtf8(testsupport::dataPath("dbus/fake-screensaver.py").c_str()),
                   QString::fromStdString(record)});
    ASSERT_TRUE(QTest::qWaitFor(
        [&] { return service.canReadLine() || service.state() == QProcess::NotRunning; }, 30000));
    ASSERT_EQ(service.readLine().trimmed(), "ready") << service.readAllStandardError().data();
    const QString connection = "jv-inhibit-test";
    ASSERT_TRUE(QDBusConnection::connectToBus(address, connection).isConnected());
    {
        ScreenSaverInhibitor inhibitor(
            std::make_unique<SessionBusInhibitService>(connection.toUtf8().constData()));
        inhibitor.setPlaying(true);
        EXPECT_TRUE(inhibitor.holding());
        inhibitor.setPlaying(false);
        inhibitor.setPlaying(true);
    }
    QDBusConnection::disconnectFromBus(connection);
    service.kill();
    service.waitForFinished(30000);
    daemon.kill();
    daemon.waitForFinished(30000);
    EXPECT_EQ(TempDir::read(record.c_str()),
              "Inhibit Jukovant|Playing music -> 101\nUnInhibit 101\n"
              "Inhibit Jukovant|Playing music -> 102\nUnInhibit 102\n");
}

}  // namespace
