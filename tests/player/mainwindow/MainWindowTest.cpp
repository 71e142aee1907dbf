// The main window on the offscreen platform: it starts with no library, a damaged one and no
// working audio output, refuses to be closed by Esc, and stops at the already-running question.
#include "player/mainwindow/CPlayerDlg.h"
#include "player/startup/MainStartup.h"

#include <gtest/gtest.h>

#include <QApplication>
#include <QTest>
#include <cerrno>
#include <cstring>
#include <fstream>
#include <memory>

#include "controls/window/AppMessages.h"
#include "platform/Paths.h"
#include "remote/RemoteKeyMessage.h"
#include "tests/platform/FakeEngine.h"
#include "tests/support/LogCapture.h"
#include "tests/support/TempDir.h"
#include "util/AppMessageBox.h"
#include "util/ScriptedPrompter.h"

namespace {

class MainWindowTest : public ::testing::Test {
protected:
    MainWindowTest()
        : config_("JUKOVANT_CONFIG_DIR", (home_.path() + "/config").c_str()),
          data_("XDG_DATA_HOME", (home_.path() + "/data").c_str()),
          installed_(prompter) {}

    CPlayerDlg::Options options(bool engineStarts = true) {
        CPlayerDlg::Options o;
        o.showSplash = false;
        o.playStartupSound = false;
        o.engine = [engineStarts]() -> std::unique_ptr<PlaybackEngine> {
            auto engine = std::make_unique<FakeEngine>();
            engine->version = "0.37";
            engine->startResult = engineStarts;
            return engine;
        };
        o.sessionLockPath = home_.file("machine.lock");
        o.privateLockPath = home_.file("user.lock");
        return o;
    }
    CString dataFolder() const { return home_.path() + "/data/jukovant"; }

    TempDir home_;
    ScopedEnv config_;
    ScopedEnv data_;
    ScriptedPrompter prompter{{}, 1};
    ScopedPrompter installed_;
};

TEST_F(MainWindowTest, OpensOnAMissingOrDamagedLibraryWithEmptyLists) {
    for (const bool damaged : {false, true}) {
        if (damaged) {
            platform::makeFolders(dataFolder());
            for (const char* name : {"Jukovant.jv", "Jukovant.jvfls", "Jukovant.jvtgs"})
                std::ofstream(dataFolder() + "/" + name) << "not a database at all";
        }
        CPlayerDlg window(options());
        EXPECT_EQ(window.OnInitDialog(), -1) << damaged;
        EXPECT_EQ(window.controls().genreList()->GetCount(), 0) << damaged;
        EXPECT_EQ(window.controls().playlistList()->GetCount(), 0);
        // The skin is laid out: lists placed below the control box, songs to the right.
        EXPECT_GT(window.controls().songList()->geometry().left(),
                  window.controls().albumList()->geometry().right());
        EXPECT_GT(window.controls().genreList()->geometry().top(),
                  window.controls().playlistList()->geometry().bottom());
        EXPECT_GT(window.layerCount(), 0);
        EXPECT_EQ(window.navRouter().active(), NavRouter::kMainWindow);
        EXPECT_EQ(CPlayerDlg::mainWindow(), &window);
    }
    EXPECT_EQ(CPlayerDlg::mainWindow(), nullptr);
}

// Whatever the log level, a start leaves the platform line and the version comparison (no
// host is set, so nothing was asked and the published version reads 0).
TEST_F(MainWindowTest, AStartLogsThePlatformAndTheVersions) {
    testsupport::LogCapture log;
    {
        CPlayerDlg window(options());
        ASSERT_EQ(window.OnInitDialog(), -1);
    }
    std::vector<std::string> found;
    for (const char* wanted : {"GetVersionEx=", "tVer:", "pVer:"})
        for (const std::string& line : log.linesStarting(wanted)) found.push_back(line);
    EXPECT_EQ(found, (std::vector<std::string>{"GetVersionEx=2", "tVer:5002", "pVer:0"}));
}

// The engine starts beside the window once it has painted; its failure is said then.
TEST_F(MainWindowTest, WithoutAWorkingPlayerItSaysSoAndOpens) {
    CPlayerDlg window(options(false));
    EXPECT_EQ(window.OnInitDialog(), -1);
    EXPECT_EQ(prompter.count(), 0u);
    window.show();
    ASSERT_TRUE(QTest::qWaitFor([&] { return prompter.count() >= 1u; }, 60000));
    EXPECT_EQ(prompter.last().caption, CString("Alert"));
    EXPECT_NE(prompter.last().text.Find("libmpv"), -1);
    window.runCommand(MainCommand::kPlay);  // nothing to play, nothing to crash
}

// Once the engine has started (or failed to), the window tells that the start is over, once:
// the program gives its allocator's free memory back then.
TEST_F(MainWindowTest, TheEndOfTheStartIsToldOnceTheEngineHasStarted) {
    for (const bool engineStarts : {true, false}) {
        int told = 0;
        CPlayerDlg::Options o = options(engineStarts);
        o.startOver = [&told] { ++told; };
        CPlayerDlg window(std::move(o));
        ASSERT_EQ(window.OnInitDialog(), -1);
        EXPECT_EQ(told, 0) << engineStarts;
        window.show();
        ASSERT_TRUE(QTest::qWaitFor([&] { return told >= 1; }, 60000)) << engineStarts;
        window.runCommand(MainCommand::kPlay);
        QApplication::processEvents();
        EXPECT_EQ(told, 1) << engineStarts;
    }
}

TEST_F(MainWindowTest, EscNeverClosesTheWindow) {
    CPlayerDlg window(options());
    ASSERT_EQ(window.OnInitDialog(), -1);
    window.show();
    window.controls().genreList()->setFocus();
    QTest::keyClick(window.controls().genreList(), Qt::Key_Escape);
    QTest::keyClick(&window, Qt::Key_Escape);
    QApplication::processEvents();
    EXPECT_TRUE(window.isVisible());
    EXPECT_EQ(window.result(), 0);
}

TEST_F(MainWindowTest, ARunningInstanceIsAskedAbout) {
    InstanceLock first;
    CString log;
    ASSERT_TRUE(first.acquire(home_.file("machine.lock"), home_.file("user.lock"), log));
    {
        prompter.addAnswer(0);  // Cancel: this start ends with 0
        CPlayerDlg window(options());
        EXPECT_EQ(window.OnInitDialog(), 0);
        EXPECT_TRUE(window.startup().instanceWarned());
        EXPECT_NE(prompter.last().text.Find("already running"), -1);
    }
    prompter.addAnswer(1);  // OK: the second instance starts all the same
    CPlayerDlg window(options());
    EXPECT_EQ(window.OnInitDialog(), -1);
}

TEST_F(MainWindowTest, ClosingSavesPlacementAndLastPlaylist) {
    {
        CPlayerDlg window(options());
        ASSERT_EQ(window.OnInitDialog(), -1);
        window.show();
        window.move(123, 45);
        window.close();
    }
    std::ifstream registry(home_.path() + "/config/registry");
    const std::string text((std::istreambuf_iterator<char>(registry)), {});
    EXPECT_NE(text.find("\"TopLeftx\"=dword:"), std::string::npos) << text;
    EXPECT_NE(text.find("\"Volume\"=dword:0000004b"), std::string::npos) << text;
    // The empty playlist is saved as it stands: the next start shows it empty.
    std::ifstream last(dataFolder() + "/playlists/Last.m3u");
    ASSERT_TRUE(last.good());
    EXPECT_EQ(std::string((std::istreambuf_iterator<char>(last)), {}), "");
}

// Counts the resets a remote key asks for.
class CountingScreenSaver : public ScreenSaver {
public:
    void reset() override { resets++; }
    int resets = 0;
};

TEST_F(MainWindowTest, RemoteFunctionsResetTheScreenSaverAndUnknownOnesDoNothing) {
    CountingScreenSaver saver;
    CPlayerDlg::Options o = options();
    o.screenSaver = &saver;
    CPlayerDlg window(o);
    ASSERT_EQ(window.OnInitDialog(), -1);
    for (int unknown : {-1, 26, 99}) window.HandleIRMessage(unknown);
    EXPECT_EQ(saver.resets, 0);
    // Up, Down, Vol Up and Pg Dn: each a dispatch of its own with its reset.
    for (int function : {0, 1, 8, 11}) window.HandleIRMessage(function);
    EXPECT_EQ(saver.resets, 4);
    // The receiver's message carries its key and its news: the window asks the receiver (None
    // here, which never produced either) for neither.
    const CString news = "Remote control receiver back on COM1";
    window.SendMessage(WM_APP_REMOTE_KEY, RemoteKeyMessage::kNoKey, 0, news);
    EXPECT_EQ(window.statusText(), news);
    EXPECT_EQ(saver.resets, 4) << "news alone is no key";
    window.SendMessage(WM_APP_REMOTE_KEY, kRemoteDown, 0);
    EXPECT_EQ(saver.resets, 5);

    // The remote's Delete on a library list does nothing; the keyboard's starts the library
    // delete, which has nothing to delete with no song selected.
    window.show();
    window.controls().songList()->setFocus();
    QApplication::processEvents();
    ASSERT_EQ(window.navTarget()->list(), window.controls().songList());
    window.setStatus("");
    window.HandleIRMessage(7);
    EXPECT_EQ(window.statusText(), CString(""));
    window.navigation().OnDelete(CommandSource::kWindow);
    EXPECT_EQ(window.statusText(), CString(""));
}

TEST_F(MainWindowTest, AnUnknownSkinFallsBackToAShippedOne) {
    platform::makeFolders(home_.path() + "/config");
    std::ofstream(home_.path() + "/config/registry")
        << "REGEDIT4\n\n[HKEY_LOCAL_MACHINE\\Software\\Jukovant]\n\"SkinName\"=\"NoSuchSkin\"\n";
    CPlayerDlg window(options());
    EXPECT_EQ(window.OnInitDialog(), -1);
    EXPECT_NE(window.settings().getSkinName(), CString("NoSuchSkin"));
    EXPECT_GT(window.layerCount(), 0);
}

// Where the skins that come with the program cannot be copied (a full disk, something else
// where the skins folder belongs), the box that ends the start says why, not only that no
// skin was found.
TEST_F(MainWindowTest, NoSkinsSaysWhyTheyCouldNotBeCopied) {
    ASSERT_TRUE(platform::makeFolders(dataFolder()));
    TempDir::write(dataFolder() + "/skins", "not a folder");
    CPlayerDlg window(options());
    EXPECT_EQ(window.OnInitDialog(), 0);
    ASSERT_GT(prompter.count(), 0u);
    EXPECT_EQ(prompter.last().caption, "Alert");
    const std::string text = prompter.last().text.str();
    EXPECT_EQ(text.rfind(MainStartup::kNoSkins, 0), 0u) << text;
    EXPECT_NE(text.find("Cannot copy the skin JVClassic to " + dataFolder().str() + "/skins:"),
              std::string::npos)
        << text;
    EXPECT_NE(text.find(std::strerror(ENOTDIR)), std::string::npos) << text;
}

TEST_F(MainWindowTest, ACopiedMainBackgroundFixesTheWindowSize) {
    CString custom;
    {
        CPlayerDlg first(options());
        ASSERT_EQ(first.OnInitDialog(), -1);
        EXPECT_TRUE(first.frame().resizable());
        custom = first.settings().getSkinFile("SkinDef.jvsd");  // beside it: the custom file
        custom = custom.Left(custom.GetLength() - 12) + "SkinDefCustom.jvsd";
    }
    std::ofstream(custom.str()) << "BackgroundMainType: 2\n";
    CPlayerDlg window(options());
    ASSERT_EQ(window.OnInitDialog(), -1);
    const QImage main(
        QString::fromStdString(window.settings().getSkinFile("BackgroundMain.bmp").str()));
    ASSERT_FALSE(main.isNull());
    EXPECT_FALSE(window.frame().resizable());
    EXPECT_EQ(window.clientArea()->size(), main.size());
}

TEST_F(MainWindowTest, TheBackgroundIsComposedOnceAtTheSizeTheWindowShowsAt) {
    CString custom;
    for (const bool fixedSize : {false, true}) {
        if (fixedSize)
            std::ofstream(custom.str()) << "BackgroundMainType: 2\n";
        CPlayerDlg window(options());
        ASSERT_EQ(window.OnInitDialog(), -1);
        custom = window.settings().getSkinFile("SkinDef.jvsd");
        custom = custom.Left(custom.GetLength() - 12) + "SkinDefCustom.jvsd";
        ASSERT_EQ(window.frame().resizable(), !fixedSize);
        // A resizable window is laid out again when it shows: its background waits for that.
        // A window of fixed size is not, and has its background from the start.
        EXPECT_EQ(window.windowBitmap().isNull(), !fixedSize) << fixedSize;
        EXPECT_GT(window.layerCount(), 0);
        window.show();
        ASSERT_FALSE(window.windowBitmap().isNull()) << fixedSize;
        EXPECT_EQ(window.windowBitmap().size(), window.size()) << fixedSize;
        EXPECT_EQ(window.clientBitmap().size(), window.clientArea()->size()) << fixedSize;
        // The picture is the skin's, not the black it starts from.
        const QImage& client = window.clientBitmap();
        EXPECT_NE(client.pixel(client.width() / 2, client.height() - 2) & 0xFFFFFF, 0u)
            << fixedSize;
    }
}

}  // namespace
