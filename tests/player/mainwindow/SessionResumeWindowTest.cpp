// The main window carries its playlist and the song that played across a restart: the next
// window shows the playlist again and, once its engine has started, opens the song where it
// stood, waiting for Play or playing as ResumePlaying says.
#include <gtest/gtest.h>

#include <QApplication>
#include <QTest>
#include <algorithm>
#include <filesystem>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "player/mainwindow/CPlayerDlg.h"
#include "tests/player/mainwindow/WindowHome.h"
#include "tests/support/FifoGuard.h"
#include "tests/support/Fixtures.h"
#include "tests/support/LogCapture.h"
#include "util/AppMessageBox.h"
#include "util/RegistryKey.h"
#include "util/SettingsNames.h"

namespace {

namespace fs = std::filesystem;

class SessionResumeWindowTest : public ::testing::Test {
protected:
    SessionResumeWindowTest() {
        fs::create_directories(music());
        for (const char* name : {"tagged-v23.mp3", "tagged.flac", "tagged.ogg"}) {
            fs::copy_file(fixture(name), music() + "/" + name);
            files.push_back((music() + "/" + name).c_str());
        }
    }

    // A window as a start of the program makes it; its engine is kept in engine.
    std::unique_ptr<CPlayerDlg> start() {
        auto window = std::make_unique<CPlayerDlg>(home_.options());
        EXPECT_EQ(window->OnInitDialog(), -1);
        return window;
    }

    // Shows the window and waits for its engine's start to have reached the window, which
    // then says in the log what it took up.
    void showAndWaitForTheEngine(CPlayerDlg& window) {
        const size_t before = log.linesStarting("Resume: ").size();
        window.show();
        ASSERT_TRUE(
            QTest::qWaitFor([&] { return log.linesStarting("Resume: ").size() > before; }, 60000));
    }
    bool engineCalled(const std::string& prefix) const {
        const FakeEngine* engine = home_.engine;
        return engine &&
               std::any_of(engine->calls.begin(), engine->calls.end(),
                           [&](const std::string& call) { return call.rfind(prefix, 0) == 0; });
    }

    // A first run: the three songs queued, row 1 (a second long) played and taken to 0.5 s,
    // then closed.
    void runAndClose(bool pauseFirst) {
        auto window = start();
        window->show();
        ASSERT_NE(window->player()->majorVersion(), 0);
        window->playlist().OnMenuClearplaylist();
        for (const CString& file : files) ASSERT_EQ(window->musicLib().addFileToPlaylist(file), 1);
        window->initDb();
        window->playlist().updatePlaylist(1);
        window->loop()->playRow(1);
        window->player()->seekSeconds(0.5);
        if (pauseFirst)
            window->loop()->Pause();
        ASSERT_EQ(window->player()->playState(),
                  pauseFirst ? WmpPlayer::kPaused : WmpPlayer::kPlaying);
        window->close();
    }

    static DWORD regDword(const char* name) {
        RegistryKey key(HKEY_LOCAL_MACHINE, kSettingsKey, FALSE);
        return key.readDWORD(name, 0xDEADBEEF);
    }
    static void setDword(const char* name, DWORD value) {
        RegistryKey key(HKEY_LOCAL_MACHINE, kSettingsKey, FALSE);
        key.writeDWORD(name, value);
    }
    std::string music() const { return home_.path("music"); }

    WindowHome home_;
    testsupport::LogCapture log{home_.path("test.log").c_str()};
    std::vector<CString> files;
};

TEST_F(SessionResumeWindowTest, TheSongComesBackWhereItStoodWaitingOrPlaying) {
    for (const bool resumePlaying : {false, true}) {
        runAndClose(resumePlaying);
        EXPECT_EQ(regDword(settings::kResumeRow), 1u);
        EXPECT_EQ(regDword(settings::kResumeMilliseconds), 500u);
        setDword(settings::kResumePlaying, resumePlaying ? 1 : 0);

        auto window = start();
        CSkinListBox* list = window->controls().playlistList();
        ASSERT_EQ(list->GetCount(), 3) << "the playlist is back before the engine";
        EXPECT_EQ(window->loop()->playlistIndex(), -1);
        showAndWaitForTheEngine(*window);
        EXPECT_EQ(window->loop()->playlistIndex(), 1);
        EXPECT_TRUE(engineCalled("load " + files[1].str()));
        EXPECT_TRUE(engineCalled("seek 0.5"));
        EXPECT_FALSE(engineCalled("load " + files[0].str())) << "only the stored entry opens";
        EXPECT_EQ(list->GetCurSel(), 1);
        EXPECT_EQ(list->playingRow(), 1);
        EXPECT_EQ(window->player()->playState(),
                  resumePlaying ? WmpPlayer::kPlaying : WmpPlayer::kReady);
        EXPECT_EQ(home_.prompter.count(), 0u) << home_.prompter.last().text;

        // Play takes it on from there.
        if (!resumePlaying) {
            window->runCommand(MainCommand::kPlay);
            EXPECT_EQ(window->player()->playState(), WmpPlayer::kPlaying);
            EXPECT_EQ(window->loop()->playlistIndex(), 1);
            EXPECT_NEAR(window->loop()->playingSeconds(), 0.5, 0.01);
        }
        window->loop()->Stop();
        window->close();
        EXPECT_EQ(RegistryKey(HKEY_LOCAL_MACHINE, kSettingsKey, FALSE)
                      .readCString(settings::kResumeFile, "<none>"),
                  CString(""))
            << "a stopped player at close stores nothing";
    }
}

// Whatever stands where "Last" belongs, the start neither waits nor shows a box: the playlist
// stays empty and the log says why. A link is never followed, even to a sound playlist.
TEST_F(SessionResumeWindowTest, AStartWithoutAReadableLastPlaylistIsEmptyAndQuiet) {
    setDword(settings::kResumeRow, 0);
    RegistryKey(HKEY_LOCAL_MACHINE, kSettingsKey, FALSE)
        .writeString(settings::kResumeFile, files[0]);
    const std::string folder = home_.path("data/jukovant/playlists");
    const std::string last = folder + "/Last.m3u";
    fs::create_directories(folder);
    TempDir::write((folder + "/Mine.m3u").c_str(), files[0].str() + "\r\n");
    struct Case {
        const char* name;
        std::function<void()> make;
        const char* reason;  // null: nothing to say beyond that there is no playlist
    };
    std::unique_ptr<FifoGuard> fifo;
    const Case cases[] = {
        {"missing", [] {}, nullptr},
        {"folder", [&] { fs::create_directories(last); }, " is not a regular file"},
        {"fifo", [&] { fifo = std::make_unique<FifoGuard>(last); }, " is not a regular file"},
        {"device link", [&] { fs::create_symlink("/dev/zero", last); }, " is a symbolic link"},
        {"link to a playlist", [&] { fs::create_symlink(folder + "/Mine.m3u", last); },
         " is a symbolic link"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        fs::remove_all(last);
        c.make();
        const size_t before = log.lines().size();
        auto window = start();
        EXPECT_EQ(window->controls().playlistList()->GetCount(), 0);
        showAndWaitForTheEngine(*window);
        const std::vector<std::string> all = log.lines();
        const std::vector<std::string> lines(all.begin() + static_cast<long>(before), all.end());
        auto logged = [&](const std::string& text) {
            return std::count(lines.begin(), lines.end(), text);
        };
        EXPECT_EQ(logged("Resume: no playlist Last to restore; the playlist stays empty"), 1)
            << log.text();
        const std::string cannot = "Resume: the playlist Last cannot be read: " + last;
        EXPECT_EQ(logged(cannot + (c.reason ? c.reason : "")), c.reason ? 1 : 0) << log.text();
        EXPECT_EQ(logged("Resume: row 0 is past the playlist's end; not resumed"), 1);
        EXPECT_EQ(window->loop()->playlistIndex(), -1);
        EXPECT_EQ(home_.prompter.count(), 0u)
            << home_.prompter.last().caption << ": " << home_.prompter.last().text;
        fs::remove_all(last);
    }
    ASSERT_TRUE(fifo);
    EXPECT_FALSE(fifo->rescued()) << "the start waited on the FIFO";
}

// A playlist cleared and closed comes back empty, without a word, and "Previous" holds the
// list it had.
TEST_F(SessionResumeWindowTest, AClearedPlaylistStaysClearedAndPreviousHoldsTheList) {
    {
        auto window = start();
        for (const CString& file : files) ASSERT_EQ(window->musicLib().addFileToPlaylist(file), 1);
        window->playlist().updatePlaylist(1);
        window->close();
    }
    const std::string folder = home_.path("data/jukovant/playlists");
    const std::string list = TempDir::read((folder + "/Last.m3u").c_str());
    ASSERT_NE(list, "");
    {
        auto window = start();
        ASSERT_EQ(window->controls().playlistList()->GetCount(), 3);
        window->playlist().OnMenuClearplaylist();
        window->close();
    }
    const size_t before = log.linesStarting("Resume: ").size();
    auto window = start();
    EXPECT_EQ(window->controls().playlistList()->GetCount(), 0);
    EXPECT_EQ(TempDir::read((folder + "/Last.m3u").c_str()), "");
    EXPECT_EQ(TempDir::read((folder + "/Previous.m3u").c_str()), list);
    // Restored as it stands, an empty playlist: no word of a missing or unreadable one.
    EXPECT_EQ(log.linesStarting("Resume: ").size(), before) << log.text();
    EXPECT_EQ(home_.prompter.count(), 0u) << home_.prompter.last().text;
}

// Songs away for one run (a disk not mounted) do not leave "Last" at the close unless the
// playlist was changed: once they are back, the whole list comes back. A change the person
// made while they were away is saved as always.
TEST_F(SessionResumeWindowTest, EntriesNotFoundAtTheStartStayInLastUntilAChange) {
    const std::string folder = home_.path("data/jukovant/playlists");
    fs::create_directories(folder);
    const std::string list =
        files[0].str() + "\r\n" + files[1].str() + "\r\n" + files[2].str() + "\r\n";
    TempDir::write((folder + "/Last.m3u").c_str(), list);
    const std::string away = files[1].str() + ".away";
    fs::rename(files[1].str(), away);
    {
        auto window = start();
        ASSERT_EQ(window->controls().playlistList()->GetCount(), 2);
        window->close();
    }
    EXPECT_EQ(TempDir::read((folder + "/Last.m3u").c_str()), list);
    EXPECT_EQ(log.linesStarting("Playlist: Last is kept as it is").size(), 1u) << log.text();
    fs::rename(away, files[1].str());
    {
        auto window = start();
        EXPECT_EQ(window->controls().playlistList()->GetCount(), 3);
        window->close();
    }
    EXPECT_EQ(TempDir::read((folder + "/Last.m3u").c_str()), list);

    // An entry away again (the library knows the song by now, so another one), and this time
    // the person deletes an entry: the close saves what is shown.
    TempDir::write((folder + "/Last.m3u").c_str(),
                   files[0].str() + "\r\n/gone/away.mp3\r\n" + files[2].str() + "\r\n");
    {
        auto window = start();
        ASSERT_EQ(window->controls().playlistList()->GetCount(), 2);
        window->controls().playlistList()->SetCurSel(0);
        window->playlist().deleteSelectedEntry();
        window->close();
    }
    EXPECT_EQ(TempDir::read((folder + "/Last.m3u").c_str()), files[2].str() + "\r\n");
    EXPECT_EQ(home_.prompter.count(), 0u) << home_.prompter.last().text;
}

// A close that comes while the start still shows a box, before the playlist is restored
// (MPRIS Quit over a damaged library's box): the empty playlist of that moment is not saved
// over "Last".
TEST_F(SessionResumeWindowTest, ACloseBeforeTheRestoreKeepsLast) {
    const std::string data = home_.path("data/jukovant");
    fs::create_directories(data + "/playlists");
    const std::string list = files[0].str() + "\r\n" + files[1].str() + "\r\n";
    TempDir::write((data + "/playlists/Last.m3u").c_str(), list);
    TempDir::write((data + "/Jukovant.jv").c_str(), std::string(300, 'x'));
    class ClosingPrompter : public Prompter {
    public:
        int prompt(const MessageBoxRequest& box) override {
            boxes.push_back(box.caption.str());
            if (window)
                window->close();
            return 1;
        }
        CPlayerDlg* window = nullptr;
        std::vector<std::string> boxes;
    } closing;
    const ScopedPrompter installed(closing);
    CPlayerDlg window(home_.options());
    closing.window = &window;
    window.OnInitDialog();
    closing.window = nullptr;
    ASSERT_FALSE(closing.boxes.empty()) << "no box came at the start";
    EXPECT_EQ(TempDir::read((data + "/playlists/Last.m3u").c_str()), list);
    EXPECT_FALSE(fs::exists(data + "/playlists/Previous.m3u"));
}

}  // namespace
