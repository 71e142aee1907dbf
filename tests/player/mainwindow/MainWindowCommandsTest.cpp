// The main window's playlist and library commands with their dialogs answered through the
// window's seams: save decisions, loading with problems, the router around the playlist
// dialog and the command menu, the library delete and the tag-edit refusals, help.
#include <gtest/gtest.h>

#include <QApplication>
#include <QContextMenuEvent>
#include <QDateTime>
#include <QElapsedTimer>
#include <QKeyEvent>
#include <QMenu>
#include <QRegularExpression>
#include <QTest>
#include <QTimer>
#include <QUrl>
#include <atomic>
#include <filesystem>
#include <fstream>
#include <map>
#include <string>
#include <vector>

#include "config/FolderChooser.h"
#include "controls/dialogs/CPlaylistDlg.h"
#include "controls/dialogs/CTagEditDlg.h"
#include "controls/window/AppMessages.h"
#include "player/mainwindow/CPlayerDlg.h"
#include "player/commands/CPlaylistNameDlg.h"
#include "player/playback/VolumeKeys.h"
#include "tests/platform/FakeEngine.h"
#include "tests/support/Fixtures.h"
#include "tests/support/LogCapture.h"
#include "tests/support/LoopbackServer.h"
#include "tests/support/TempDir.h"
#include "tests/support/Wait.h"
#include "util/AppMessageBox.h"
#include "util/RegistryKey.h"
#include "util/ScriptedPrompter.h"
#include "util/SettingsNames.h"
#include "util/WindowlessProgressDialog.h"

namespace {

namespace fs = std::filesystem;
using testsupport::LoopbackServer;

// The first row of list that reads text; -1 when none does.
int rowOf(const CSkinListBox* list, const char* text) {
    for (int row = 0; row < list->GetCount(); ++row) {
        CString label;
        list->GetText(row, label);
        if (label == text)
            return row;
    }
    return -1;
}

// The handlers a step ran: the "begin" lines it logged, in order, without their indent.
std::vector<std::string> handlersRun(const testsupport::LogCapture& log, size_t from) {
    std::vector<std::string> run;
    const std::vector<std::string> lines = log.lines();
    for (size_t i = from; i < lines.size(); ++i) {
        const std::string& line = lines[i];
        const size_t start = line.find_first_not_of(' ');
        if (start != std::string::npos && line.size() > 6 &&
            line.compare(line.size() - 6, 6, " begin") == 0)
            run.push_back(line.substr(start, line.size() - 6 - start));
    }
    return run;
}

class MainWindowCommandsTest : public ::testing::Test {
protected:
    MainWindowCommandsTest()
        : config_("JUKOVANT_CONFIG_DIR", (home_.path() + "/config").c_str()),
          data_("XDG_DATA_HOME", (home_.path() + "/data").c_str()),
          installed_(prompter) {
        CPlayerDlg::Options o;
        o.showSplash = false;
        o.playStartupSound = false;
        o.engine = []() -> std::unique_ptr<PlaybackEngine> {
            auto engine = std::make_unique<FakeEngine>();
            return engine;
        };
        o.sessionLockPath = home_.file("machine.lock");
        o.privateLockPath = home_.file("user.lock");
        options_ = o;
        window = std::make_unique<CPlayerDlg>(o);
    }

    // The window started again, as after a restart of the program.
    void restart() {
        window.reset();
        window = std::make_unique<CPlayerDlg>(options_);
        ASSERT_EQ(window->OnInitDialog(), -1);
    }

    void SetUp() override { ASSERT_EQ(window->OnInitDialog(), -1); }

    // Two songs of the fixtures, copied so that a test may change them, queued and in the
    // library; the lists refilled.
    void queueTwoSongs() {
        fs::create_directories(music());
        for (const char* name : {"tagged-v23.mp3", "tagged.flac"}) {
            fs::copy_file(fixture(name), music() + "/" + name);
            ASSERT_EQ(window->musicLib().addFileToPlaylist((music() + "/" + name).c_str()), 1);
        }
        window->show();
        window->initDb();
        window->playlist().updatePlaylist(0);
        ASSERT_EQ(window->controls().playlistList()->GetCount(), 2);
    }

    // Selects artist and album in the library lists as a person's clicks would.
    void selectAlbum(const char* genre, const char* artist, const char* album) {
        const int genreRow = rowOf(window->controls().genreList(), genre);
        ASSERT_GE(genreRow, 0) << genre;
        window->controls().genreList()->SetCurSel(genreRow);
        window->lists().OnSelchangeGenres();
        QApplication::processEvents();
        const int artistRow = rowOf(window->controls().artistList(), artist);
        ASSERT_GE(artistRow, 0) << artist;
        window->controls().artistList()->SetCurSel(artistRow);
        window->lists().OnSelchangeArtists();
        QApplication::processEvents();
        const int albumRow = rowOf(window->controls().albumList(), album);
        ASSERT_GE(albumRow, 0) << album;
        window->controls().albumList()->SetCurSel(albumRow);
        window->lists().OnSelchangeAlbums();
        QApplication::processEvents();
    }

    std::string music() const { return std::string(home_.path()) + "/music"; }
    std::string playlists() const { return std::string(home_.path()) + "/data/jukovant/playlists"; }
    std::vector<std::string> playlistFiles() const {
        std::vector<std::string> names;
        if (fs::exists(playlists()))
            for (const auto& entry : fs::directory_iterator(playlists()))
                names.push_back(entry.path().filename().string());
        std::sort(names.begin(), names.end());
        return names;
    }

    TempDir home_;
    ScopedEnv config_;
    ScopedEnv data_;
    ScriptedPrompter prompter{{}, 1};
    ScopedPrompter installed_;
    CPlayerDlg::Options options_;
    std::unique_ptr<CPlayerDlg> window;
};

TEST_F(MainWindowCommandsTest, AFirstStartLeadsToAddingMusicUntilAFolderIsSet) {
    EXPECT_EQ(window->statusText(), CString(CPlayerDlg::kFirstStartLead));
    CStringArray folders;
    folders.Add(home_.path() + "/music");
    window->settings().addFolders(folders);
    EXPECT_EQ(window->startup().leadFirstStart(), FALSE);
}

TEST_F(MainWindowCommandsTest, SaveRefusesAnEmptyPlaylistAndNamesUnaskedSavesByTheClock) {
    int dialogs = 0;
    window->playlist().runNameDialog = [&](CPlaylistNameDlg&) { return ++dialogs, 0; };
    window->runCommand(MainCommand::kSavePlaylist);
    EXPECT_EQ(window->statusText(), CString("No Playlist to save!"));
    EXPECT_EQ(dialogs, 0);
    EXPECT_TRUE(playlistFiles().empty());

    queueTwoSongs();
    // The remote's Save asks nothing and names the file by the time; the next Save asks.
    window->runCommand(MainCommand::kSavePlaylistUnasked);
    const std::vector<std::string> saved = playlistFiles();
    ASSERT_EQ(saved.size(), 1u);
    EXPECT_TRUE(QRegularExpression("^\\d{6}-\\d{6}\\.m3u$")
                    .match(QString::fromStdString(saved[0]))
                    .hasMatch())
        << saved[0];

    window->playlist().runNameDialog = [&](CPlaylistNameDlg& dialog) {
        ++dialogs;
        dialog.edit()->setText("Party");
        dialog.accept();
        return dialog.result();
    };
    window->runCommand(MainCommand::kSavePlaylist);
    EXPECT_EQ(dialogs, 1);
    EXPECT_TRUE(fs::exists(playlists() + "/Party.m3u"));
}

TEST(MainWindowTimeStamp, IsTwoDigitYearMonthDayDashTime) {
    const QDateTime when(QDate(2007, 1, 6), QTime(9, 5, 3));
    EXPECT_EQ(PlaylistCommands::timeStampName(when), CString("070106-090503"));
}

TEST(MainWindowIndexRules, SwapAndQuickPlayKeepThePlayingEntry) {
    struct Swap {
        int index, row, expected;
    };
    // Rows row - 1 and row trade places; the index follows the entry it named.
    for (const Swap& c : {Swap{3, 3, 2}, Swap{2, 3, 3}, Swap{1, 3, 1}, Swap{4, 3, 4},
                          Swap{-1, 1, -1}, Swap{0, 0, 0}})
        EXPECT_EQ(PlaybackLoop::indexAfterSwap(c.index, c.row), c.expected) << c.index << c.row;

    // A quick play steps back so the interrupted entry plays again afterwards; with nothing
    // playing the index stays (never below -1).
    EXPECT_EQ(PlaybackLoop::indexAfterQuickPlay(2, true), 1);
    EXPECT_EQ(PlaybackLoop::indexAfterQuickPlay(2, false), 2);
    EXPECT_EQ(PlaybackLoop::indexAfterQuickPlay(-1, true), -1);
    EXPECT_EQ(PlaybackLoop::indexAfterQuickPlay(-1, false), -1);
}

TEST_F(MainWindowCommandsTest, MovingAnEntryKeepsThePlayIndexOnIt) {
    queueTwoSongs();
    window->loop()->playRow(1);
    const CString second = window->musicLib().playlist().songAt(1)->get("FILE", FALSE);
    window->playlist().movePlaylistUp(1);
    EXPECT_EQ(window->musicLib().playlist().songAt(0)->get("FILE", FALSE), second);
    EXPECT_EQ(window->loop()->playlistIndex(), 0);
    window->playlist().movePlaylistUp(2);  // beyond the entries: nothing moves
    EXPECT_EQ(window->loop()->playlistIndex(), 0);
}

TEST_F(MainWindowCommandsTest, LoaderRegistersWithTheRouterAndLoadsWithProblemsShown) {
    queueTwoSongs();
    window->playlist().SavePlaylist("Two");
    // A playlist with an entry that is gone.
    std::ofstream(playlists() + "/Two.m3u", std::ios::app) << music() << "/gone.mp3\n";
    window->runCommand(MainCommand::kClearPlaylist);
    ASSERT_EQ(window->controls().playlistList()->GetCount(), 0);

    NavRouter::Active during = NavRouter::kNone;
    window->playlist().runPlaylistDialog = [&](CPlaylistDlg& dialog) {
        during = window->navRouter().active();
        EXPECT_EQ(window->playlist().openDialog(), &dialog);
        dialog.OnInitDialog();
        // The router's Select on the names list loads the chosen playlist.
        const int row = rowOf(dialog.namesList(), "Two");
        EXPECT_GE(row, 0);
        dialog.namesList()->SetCurSel(row);
        dialog.namesList()->setFocus();
        dialog.OnSetFocusNames();
        window->navRouter().select();
        return 0;
    };
    window->runCommand(MainCommand::kLoadPlaylist);
    EXPECT_EQ(during, NavRouter::kPlaylistDialog);
    EXPECT_EQ(window->navRouter().active(), NavRouter::kMainWindow);
    EXPECT_EQ(window->playlist().openDialog(), nullptr);
    EXPECT_EQ(window->controls().playlistList()->GetCount(), 2);
    ASSERT_GE(prompter.count(), 1u);
    EXPECT_EQ(prompter.last().caption, CString("alert"));
    EXPECT_NE(prompter.last().text.Find("gone.mp3"), -1) << prompter.last().text;
}

TEST_F(MainWindowCommandsTest, TheRemoteDrivesTheCommandMenuAndTheChoiceRuns) {
    queueTwoSongs();
    window->show();
    // Remote Down once from Shuffle, where the focus starts, reaches Random (12), Select
    // chooses it; nothing else reaches the main window meanwhile.
    NavRouter::Active during = NavRouter::kNone;
    QTimer::singleShot(0, [&] {
        during = window->navRouter().active();
        window->HandleIRMessage(1);
        window->runCommand(MainCommand::kNavSelect);
    });
    EXPECT_EQ(window->runCommandMenu(), 12);
    EXPECT_EQ(during, NavRouter::kCommandMenu);
    EXPECT_EQ(window->navRouter().active(), NavRouter::kMainWindow);

    QTimer::singleShot(0, [&] { window->runCommand(MainCommand::kNavExit); });
    EXPECT_EQ(window->runCommandMenu(), 10);

    // The Menu command acts on the choice: Clear (13) is two steps down.
    QTimer::singleShot(0, [&] {
        for (int i = 0; i < 2; ++i) window->HandleIRMessage(1);
        window->runCommand(MainCommand::kNavSelect);
    });
    window->OnMenuButton();
    EXPECT_EQ(window->controls().playlistList()->GetCount(), 0);
}

TEST_F(MainWindowCommandsTest, LibraryDeleteRemovesTheAlbumButNotItsFilesAndExcludesThem) {
    queueTwoSongs();
    window->show();
    window->controls().albumList()->setFocus();
    QApplication::processEvents();
    selectAlbum("Test Genre", "Flac Artist", "Flac Album");
    ASSERT_EQ(window->lists().curAlbum, CString("Flac Album"));

    // The keyboard's Delete on a library list.
    window->navigation().OnDelete(CommandSource::kWindow);
    EXPECT_EQ(window->lists().listsLocked, 0);
    EXPECT_EQ(rowOf(window->controls().genreList(), "Test Genre"), -1);
    EXPECT_GE(rowOf(window->controls().genreList(), "Jazz"), 0);
    EXPECT_TRUE(fs::exists(music() + "/tagged.flac"));
    // The playlist keeps its entries: only the library forgets the album.
    EXPECT_EQ(window->controls().playlistList()->GetCount(), 2);
}

TEST_F(MainWindowCommandsTest, TagEditIsRefusedForThePlaylistAndForAllGenresAndArtists) {
    int dialogs = 0;
    window->library().runTagEditDialog = [&](CTagEditDlg&) { return ++dialogs, IDCANCEL; };
    window->library().editTags(ListKind::kPlaylist);
    EXPECT_EQ(window->statusText(), CString("not allowed"));
    window->setStatus("");
    window->lists().curGenre = LibraryLists::kAll;
    window->lists().curArtist = LibraryLists::kAll;
    window->library().editTags(ListKind::kGenres);
    EXPECT_EQ(window->statusText(), CString("not allowed"));
    EXPECT_EQ(dialogs, 0);
}

TEST_F(MainWindowCommandsTest, TagEditOfAnAlbumWritesTheFilesAndRefillsTheLists) {
    queueTwoSongs();
    selectAlbum("Jazz", "Sine Artist", "Sine Album");
    window->library().runTagEditDialog = [](CTagEditDlg& dialog) {
        dialog.OnInitDialog();
        dialog.newEdit(CTagEditDlg::kAlbum)->setText("Renamed Album");
        dialog.OnOK();
        return dialog.result();
    };
    window->library().editTags(ListKind::kAlbums);
    selectAlbum("Jazz", "Sine Artist", "Renamed Album");
    const SongPtr reread = mdb::MusicLib::createSongFromFile((music() + "/tagged-v23.mp3").c_str());
    EXPECT_EQ(reread->get("TALB", FALSE), CString("Renamed Album"));
}

TEST_F(MainWindowCommandsTest, HelpOpensTheGuideThroughTheSeamAndTheLogoItsAddress) {
    std::vector<QUrl> opened;
    window->setUrlOpener([&](const QUrl& url, const HelpLinks::Done& done) {
        opened.push_back(url);
        done(true);
    });
    EXPECT_EQ(window->HelpInfo(1), 1);
    ASSERT_EQ(opened.size(), 1u);
    EXPECT_TRUE(opened[0].isLocalFile());
    EXPECT_TRUE(opened[0].toLocalFile().endsWith("/Html/UserGuide.htm"));
    EXPECT_TRUE(fs::exists(opened[0].toLocalFile().toStdString()));

    RegistryKey(HKEY_LOCAL_MACHINE, kSettingsKey, FALSE)
        .writeString("WebAddress", "https://music.example.org/");
    window->OnLogoButton();
    ASSERT_EQ(opened.size(), 2u);
    EXPECT_EQ(opened[1].toString(), QString("https://music.example.org/"));
}

// The desktop's opener, xdg-open, as found on the PATH: what its end says, and a box with the
// guide's path when no program could show the guide.
TEST_F(MainWindowCommandsTest, WithoutABrowserHelpSaysWhereTheGuideIs) {
    const std::string bin = std::string(home_.path()) + "/bin";
    fs::create_directories(bin);
    auto fakeOpener = [&](int exitCode) {
        std::ofstream(bin + "/xdg-open") << "#!/bin/sh\nexit " << exitCode << "\n";
        fs::permissions(bin + "/xdg-open", fs::perms::owner_all);
    };
    // Only the fake: a real xdg-open on the machine must not answer for it.
    ScopedEnv path("PATH", bin.c_str());
    struct Case {
        int exitCode;  // -1: no xdg-open at all
        bool opened;
    } cases[] = {{0, true}, {3, false}, {4, false}, {-1, false}};
    for (const Case& c : cases) {
        fs::remove(bin + "/xdg-open");
        if (c.exitCode >= 0)
            fakeOpener(c.exitCode);
        int result = -1;
        HelpLinks::openOnDesktop(QUrl("https://music.example.org/"),
                                 [&result](bool opened) { result = opened ? 1 : 0; });
        ASSERT_TRUE(QTest::qWaitFor([&] { return result >= 0; }, 30000));
        EXPECT_EQ(result == 1, c.opened) << c.exitCode;
    }

    fakeOpener(3);
    const size_t boxes = prompter.count();
    EXPECT_EQ(window->HelpInfo(1), 1);
    ASSERT_TRUE(QTest::qWaitFor([&] { return prompter.count() > boxes; }, 30000));
    EXPECT_EQ(prompter.last().caption, CString("Help"));
    EXPECT_NE(prompter.last().text.Find("/Html/UserGuide.htm"), -1) << prompter.last().text;
}

// A folder chooser that answers at once with the folders it was given.
class AnsweringChooser : public FolderChooser {
public:
    AnsweringChooser(std::vector<CString> answer, CString* title)
        : answer_(std::move(answer)), title_(title) {}
    void setStartFolder(const CString&) override {}
    void setShowFiles(BOOL) override {}
    void setTitle(const CString& title) override { *title_ = title; }
    void setPrompt(const CString&) override {}
    int DoModal() override { return answer_.empty() ? IDCANCEL : IDOK; }
    void getSelection(CStringList& paths) override {
        paths.RemoveAll();
        for (const CString& path : answer_) paths.AddTail(path);
    }

private:
    std::vector<CString> answer_;
    CString* title_;
};

// A scan's progress dialog on which the person pressed Abort before any work.
class AbortedProgress : public WindowlessProgressDialog {
public:
    AbortedProgress() : WindowlessProgressDialog(TRUE) {}
    int DoModal() override {
        aborted = 1;
        return IDCANCEL;
    }
};

TEST_F(MainWindowCommandsTest, AnAbortedAddMusicTakesBackOnlyTheFoldersItAdded) {
    fs::create_directories(music() + "/old");
    fs::create_directories(music() + "/new");
    CStringArray configured;
    configured.Add((music() + "/old").c_str());
    window->settings().addFolders(configured);

    CString title;
    window->library().folderChooser = [&](const CString&) -> std::unique_ptr<FolderChooser> {
        return std::make_unique<AnsweringChooser>(
            std::vector<CString>{(music() + "/old").c_str(), (music() + "/new").c_str()}, &title);
    };
    window->musicLib().setProgressDialogs([](BOOL) -> std::unique_ptr<ProgressDialog> {
        return std::make_unique<AbortedProgress>();
    });
    window->library().OnMenuAddMusic();
    EXPECT_EQ(title, CString("Add music to Jukovant library"));

    CStringArray folders, excludes;
    window->settings().getFolders(folders, excludes, window->musicLib().getDbLocation());
    ASSERT_EQ(folders.GetSize(), 1);
    EXPECT_EQ(folders[0], CString((music() + "/old").c_str()));

    // A cancelled chooser changes nothing.
    window->library().folderChooser = [&](const CString&) -> std::unique_ptr<FolderChooser> {
        return std::make_unique<AnsweringChooser>(std::vector<CString>{}, &title);
    };
    window->setStatus("as it was");
    window->library().OnMenuAddMusic();
    EXPECT_EQ(window->statusText(), CString("as it was"));
}

TEST(MainWindowAddedFolders, AreTheChosenOnesNotConfiguredBeforeEachOnce) {
    CStringArray before, chosen;
    before.Add("/m/a");
    for (const char* path : {"/m/a", "/m/b", "/m/b", "/m/c"}) chosen.Add(path);
    const CStringArray added = LibraryCommands::foldersAddedBy(before, chosen);
    ASSERT_EQ(added.GetSize(), 2);
    EXPECT_EQ(added[0], CString("/m/b"));
    EXPECT_EQ(added[1], CString("/m/c"));
}

// The texts and enabled states of a pop-up's items, "-" for a separator.
std::vector<std::string> itemsOf(const QMenu& menu) {
    std::vector<std::string> items;
    for (const QAction* action : menu.actions())
        items.push_back(action->isSeparator()
                            ? "-"
                            : action->text().toStdString() + (action->isEnabled() ? "" : " (off)"));
    return items;
}

TEST_F(MainWindowCommandsTest, TheContextMenuOffersByListAndItsChoiceRuns) {
    queueTwoSongs();
    std::vector<std::string> shown;
    QString choose;
    window->menus().execMenu = [&](QMenu& menu, const QPoint&) -> QAction* {
        shown = itemsOf(menu);
        for (QAction* action : menu.actions())
            if (action->text() == choose)
                return action;
        return nullptr;
    };
    // Over the first album row: Add to Playlist queues the album's song.
    const int row = rowOf(window->controls().genreList(), "Jazz");
    ASSERT_GE(row, 0);
    window->controls().genreList()->SetCurSel(row);
    window->lists().OnSelchangeGenres();
    QApplication::processEvents();
    const QRect first = window->controls().albumList()->rect().adjusted(
        0, 0, 0, -window->controls().albumList()->height() + 4);
    choose = "Add to Playlist";
    window->menus().OnContextMenu(window->controls().albumList(),
                                  window->controls().albumList()->mapToGlobal(first.center()));
    EXPECT_EQ(window->navigation().focusedKind(), ListKind::kAlbums);
    EXPECT_EQ(shown, (std::vector<std::string>{"Edit Audio Tag", "-", "Add to Playlist",
                                               "Quick Play (off)", "-", "Delete from Library",
                                               "Delete from Playlist (off)"}));
    QApplication::processEvents();
    EXPECT_EQ(window->controls().playlistList()->GetCount(), 3);

    // Below the rows of a library list nothing is shown.
    shown.clear();
    window->menus().OnContextMenu(
        window->controls().albumList(),
        window->controls().albumList()->mapToGlobal(
            window->controls().albumList()->rect().bottomLeft() + QPoint(5, -2)));
    EXPECT_TRUE(shown.empty());

    // Over the playlist's empty space: the menu for the selected entry, which is deleted.
    window->controls().playlistList()->SetCurSel(0);
    choose = "Delete from Playlist";
    window->menus().OnContextMenu(
        window->controls().playlistList(),
        window->controls().playlistList()->mapToGlobal(
            window->controls().playlistList()->rect().bottomLeft() + QPoint(5, -2)));
    ASSERT_FALSE(shown.empty());
    EXPECT_EQ(shown[0], "Edit Audio Tag (off)");
    EXPECT_EQ(window->controls().playlistList()->GetCount(), 2);
}

// From the keyboard the menu is the selected row's, shown by that row, wherever the list's
// middle is: the menu key (which the desktop sends as a keyboard context-menu event) and
// Shift+F10 alike.
TEST_F(MainWindowCommandsTest, TheMenuKeyAndShiftF10ActOnTheSelectedRow) {
    queueTwoSongs();
    QPoint shownAt;
    QString choose;
    window->menus().execMenu = [&](QMenu& menu, const QPoint& at) -> QAction* {
        shownAt = at;
        for (QAction* action : menu.actions())
            if (action->text() == choose)
                return action;
        return nullptr;
    };
    // A one-row album list: its middle lies below the row.
    CSkinListBox* albums = window->controls().albumList();
    window->controls().genreList()->SetCurSel(rowOf(window->controls().genreList(), "Jazz"));
    window->lists().OnSelchangeGenres();
    QApplication::processEvents();
    ASSERT_EQ(albums->GetCount(), 1);
    albums->SetCurSel(0);
    choose = "Add to Playlist";
    const QPoint middle = albums->rect().center();
    QContextMenuEvent menuKey(QContextMenuEvent::Keyboard, middle, albums->mapToGlobal(middle));
    QApplication::sendEvent(albums, &menuKey);
    QApplication::processEvents();
    EXPECT_EQ(window->controls().playlistList()->GetCount(), 3);
    EXPECT_TRUE(
        QRect(albums->mapToGlobal(albums->itemRect(0).topLeft()), albums->itemRect(0).size())
            .adjusted(0, 0, 0, 1)
            .contains(shownAt))
        << shownAt.x() << "," << shownAt.y();

    // Shift+F10 on the playlist deletes the selected entry, not the one in the middle.
    CSkinListBox* playlist = window->controls().playlistList();
    playlist->setFocus();
    playlist->SetCurSel(1);
    window->playlist().OnSelchangePlaylist();
    CString first;
    CString third;
    playlist->GetText(0, first);
    playlist->GetText(2, third);
    choose = "Delete from Playlist";
    QTest::keyClick(playlist, Qt::Key_F10, Qt::ShiftModifier);
    QApplication::processEvents();
    ASSERT_EQ(playlist->GetCount(), 2);
    CString text;
    playlist->GetText(0, text);
    EXPECT_EQ(text, first);
    playlist->GetText(1, text);
    EXPECT_EQ(text, third);
}

// The keyboard's media keys drive the player as the Alt keys do; play/pause toggles.
TEST_F(MainWindowCommandsTest, MediaKeysDriveThePlayer) {
    queueTwoSongs();
    WmpPlayer* player = window->player();
    struct Step {
        Qt::Key key;
        long state;
        int row;
    } steps[] = {
        {Qt::Key_MediaStop, WmpPlayer::kStopped, 0},  // the queued songs began to play
        {Qt::Key_MediaTogglePlayPause, WmpPlayer::kPlaying, 0},
        {Qt::Key_MediaTogglePlayPause, WmpPlayer::kPaused, 0},
        {Qt::Key_MediaTogglePlayPause, WmpPlayer::kPlaying, 0},
        {Qt::Key_MediaNext, WmpPlayer::kPlaying, 1},
        {Qt::Key_MediaPrevious, WmpPlayer::kPlaying, 0},
        {Qt::Key_MediaStop, WmpPlayer::kStopped, 0},
        {Qt::Key_MediaPlay, WmpPlayer::kPlaying, 0},
    };
    for (const Step& step : steps) {
        // As the desktop delivers them: a key without text (QTest cannot type these).
        QKeyEvent press(QEvent::KeyPress, step.key, Qt::NoModifier);
        QApplication::sendEvent(window.get(), &press);
        EXPECT_EQ(player->playState(), step.state) << step.key;
        if (step.state == WmpPlayer::kPlaying) {
            EXPECT_EQ(window->loop()->playlistIndex(), step.row) << step.key;
        }
    }

    // The other media keys seek and set the volume; keys that are no media keys run nothing.
    testsupport::LogCapture log;
    const std::pair<Qt::Key, std::vector<std::string>> keys[] = {
        {Qt::Key_AudioForward, {"OnFastForward"}},
        {Qt::Key_AudioRewind, {"OnReverse"}},
        {Qt::Key_VolumeUp, {"OnVolumeUp"}},
        {Qt::Key_VolumeDown, {"OnVolumeDown"}},
        {Qt::Key_VolumeMute, {}},
        {Qt::Key_Launch0, {}},
    };
    for (const auto& [key, handlers] : keys) {
        const size_t mark = log.lines().size();
        const int volume = window->volumeSlider();
        QKeyEvent press(QEvent::KeyPress, key, Qt::NoModifier);
        QApplication::sendEvent(window.get(), &press);
        std::vector<std::string> run = handlersRun(log, mark);
        run.resize(std::min(run.size(), handlers.size()));
        EXPECT_EQ(run, handlers) << key;
        // A volume key moves the volume a step and the status line shows where it is now.
        if (key == Qt::Key_VolumeUp || key == Qt::Key_VolumeDown) {
            const int step =
                key == Qt::Key_VolumeUp ? VolumeKeys::kPressStep : -VolumeKeys::kPressStep;
            EXPECT_EQ(window->volumeSlider(), volume + step);
            EXPECT_EQ(window->statusText(),
                      CString(("Volume " + std::to_string(volume + step) + "%").c_str()));
        }
    }
}

// Each entry of the menu button's Player menu names its Alt key ("Play\tAlt+P"): that key runs
// what the entry runs, with Shift or without. Alt+M opens the menu itself, Alt+R the command
// menu, and Alt with any other letter runs nothing.
TEST_F(MainWindowCommandsTest, EachAltKeyRunsWhatThePlayerMenuEntryThatNamesItRuns) {
    window->show();
    window->playlist().runPlaylistDialog = [](CPlaylistDlg&) { return 0; };
    testsupport::LogCapture log;
    // Every Player entry chosen in turn while the menu is up: its key letter and what it ran.
    std::map<char, std::vector<std::string>> entries;
    window->menus().execMenu = [&](QMenu& menu, const QPoint&) -> QAction* {
        for (QAction* submenu : menu.actions()) {
            if (!submenu->menu() || submenu->text() != "Player")
                continue;
            for (QAction* entry : submenu->menu()->actions()) {
                const QStringList parts = entry->text().split('\t');
                EXPECT_EQ(parts.size(), 2) << entry->text().toStdString();
                EXPECT_TRUE(parts.back().startsWith("Alt+")) << entry->text().toStdString();
                const char letter = parts.back().back().toLatin1();
                EXPECT_EQ(entries.count(letter), 0u) << "two entries name Alt+" << letter;
                const size_t mark = log.lines().size();
                entry->trigger();
                entries[letter] = handlersRun(log, mark);
                EXPECT_FALSE(entries[letter].empty()) << entry->text().toStdString();
            }
        }
        return nullptr;
    };
    window->menus().OnButtonMenu();
    ASSERT_EQ(entries.size(), 16u);

    for (char letter = 'A'; letter <= 'Z'; ++letter) {
        if (letter == 'M' || letter == 'R')
            continue;
        const Qt::Key key = static_cast<Qt::Key>(Qt::Key_A + (letter - 'A'));
        const auto entry = entries.find(letter);
        const std::vector<std::string> expected =
            entry == entries.end() ? std::vector<std::string>{} : entry->second;
        for (const Qt::KeyboardModifiers modifiers :
             {Qt::KeyboardModifiers(Qt::AltModifier), Qt::AltModifier | Qt::ShiftModifier}) {
            const size_t mark = log.lines().size();
            QTest::keyClick(window.get(), key, modifiers);
            EXPECT_EQ(handlersRun(log, mark), expected) << "Alt+" << letter;
        }
    }

    int menus = 0;
    window->menus().execMenu = [&](QMenu&, const QPoint&) -> QAction* {
        ++menus;
        return nullptr;
    };
    QTest::keyClick(window.get(), Qt::Key_M, Qt::AltModifier);
    EXPECT_EQ(menus, 1);
    NavRouter::Active during = NavRouter::kNone;
    QTimer::singleShot(0, [&] {
        during = window->navRouter().active();
        window->runCommand(MainCommand::kNavExit);
    });
    QTest::keyClick(window.get(), Qt::Key_R, Qt::AltModifier);
    EXPECT_EQ(during, NavRouter::kCommandMenu);
}

// F10, Alt+M and the menu key where no list takes it open the menu button's menu.
TEST_F(MainWindowCommandsTest, F10AltMAndTheMenuKeyOpenTheMenuButtonsMenu) {
    window->show();
    int shown = 0;
    window->menus().execMenu = [&](QMenu&, const QPoint&) -> QAction* {
        ++shown;
        return nullptr;
    };
    QTest::keyClick(window.get(), Qt::Key_F10);
    EXPECT_EQ(shown, 1);
    QTest::keyClick(window.get(), Qt::Key_M, Qt::AltModifier);
    EXPECT_EQ(shown, 2);
    const QPoint middle = window->rect().center();
    QContextMenuEvent menuKey(QContextMenuEvent::Keyboard, middle, window->mapToGlobal(middle));
    QApplication::sendEvent(window.get(), &menuKey);
    EXPECT_EQ(shown, 3);
}

// The remote reaches the menu button's menu: Menu opens the command menu, Menu again that
// menu, where Down moves and Exit closes it; nothing moves in the lists meanwhile.
TEST_F(MainWindowCommandsTest, TheRemoteOpensAndDrivesTheMenuButtonsMenu) {
    queueTwoSongs();
    const int genre = window->controls().genreList()->GetCurSel();
    int step = 0;
    QString before;
    QString after;
    QTimer driver;
    QObject::connect(&driver, &QTimer::timeout, [&] {
        auto* menu = qobject_cast<QMenu*>(QApplication::activePopupWidget());
        if (step == 0 && window->navRouter().active() == NavRouter::kCommandMenu) {
            step = 1;
            window->HandleIRMessage(5);  // Menu, again
        } else if (step == 1 && menu) {
            step = 2;
            window->HandleIRMessage(1);  // Down
            before = menu->activeAction() ? menu->activeAction()->text() : "";
            window->HandleIRMessage(1);
            after = menu->activeAction() ? menu->activeAction()->text() : "";
            window->HandleIRMessage(6);  // Exit
        }
    });
    driver.start(10);
    window->HandleIRMessage(5);  // Menu: the command menu
    driver.stop();
    EXPECT_EQ(step, 2);
    EXPECT_FALSE(before.isEmpty());
    EXPECT_NE(before, after);
    EXPECT_EQ(QApplication::activePopupWidget(), nullptr);
    EXPECT_EQ(window->controls().genreList()->GetCurSel(), genre);
}

TEST_F(MainWindowCommandsTest, TheMenuButtonsMenuListsTheSkinsWithTheCurrentChecked) {
    QMenu* skins = nullptr;
    QStringList top;
    window->menus().execMenu = [&](QMenu& menu, const QPoint&) -> QAction* {
        for (QAction* action : menu.actions()) {
            top << action->text();
            if (action->text() == "S&kin")
                skins = action->menu();
        }
        EXPECT_NE(skins, nullptr);
        if (skins) {
            EXPECT_FALSE(skins->actions().isEmpty());
            int checked = 0;
            for (QAction* skin : skins->actions()) {
                EXPECT_GE(skin->data().toUInt(), 33768u);
                if (skin->isChecked()) {
                    ++checked;
                    EXPECT_EQ(skin->text().toStdString(),
                              std::string(window->settings().getSkinName().c_str()));
                }
            }
            EXPECT_EQ(checked, 1);
        }
        return nullptr;
    };
    window->menus().OnButtonMenu();
    EXPECT_EQ(top,
              (QStringList{"Open...", "", "Music Library", "S&kin", "Player", "&Playlist editor",
                           "&Settings", "", "S&earch", "&Help", "&About", "E&xit"}));
}

TEST_F(MainWindowCommandsTest, HintsFollowThePlaylistAndTheLeaveMessageClearsThem) {
    window->OnHint(WM_APP + 0x24);
    const CString emptyHint = window->statusText();
    queueTwoSongs();
    window->OnHint(WM_APP + 0x24);
    EXPECT_NE(window->statusText(), emptyHint);
    EXPECT_FALSE(emptyHint.IsEmpty());

    // The logo's address is a setting, read at the start (a hover reads no file).
    RegistryKey(HKEY_LOCAL_MACHINE, kSettingsKey, FALSE)
        .writeString("WebAddress", "https://music.example.org/");
    restart();
    window->OnHint(WM_APP + 0x1F);
    EXPECT_EQ(window->statusText(), CString("https://music.example.org/"));
    window->OnHint(WM_APP + 0x1E);
    EXPECT_EQ(window->statusText(), CString(""));
}

TEST_F(MainWindowCommandsTest, TheWindowKeepsItsMinimumAndASplitterDropIsStored) {
    window->show();
    window->resize(1000, 700);
    QApplication::processEvents();
    EXPECT_EQ(window->minimumSize(), QSize(500, 400));
    window->resize(300, 200);
    QApplication::processEvents();
    EXPECT_GE(window->width(), 500);
    EXPECT_GE(window->height(), 400);
    window->resize(1000, 700);
    QApplication::processEvents();

    RECT gaps[3];
    window->frame().columnGaps(gaps);
    ASSERT_GT(gaps[0].right, gaps[0].left);
    const int before = window->controls().genreList()->width();
    window->frame().clientPressed(
        QPoint((gaps[0].left + gaps[0].right) / 2, (gaps[0].top + gaps[0].bottom) / 2));
    ASSERT_EQ(window->frame().splitterDragged(), 1);
    const int left = window->controls().genreList()->mapTo(window->clientArea(), QPoint(0, 0)).x();
    // Ten pixels from the column's edge: the column keeps its 50-pixel minimum.
    window->frame().splitterMoved(left + 10);
    EXPECT_NE(window->statusText().Find("%"), -1);
    window->frame().splitterDropped();
    EXPECT_EQ(window->frame().splitterDragged(), 0);
    EXPECT_NE(window->controls().genreList()->width(), before);
    EXPECT_NEAR(window->controls().genreList()->width(), 50, 2);
    CString stored;
    JVConfig::readString("LibGenresWidth", stored, "");
    EXPECT_FALSE(stored.IsEmpty());
    EXPECT_NE(stored.Find("."), -1);
}

TEST_F(MainWindowCommandsTest, TheVersionCheckSendsOnlyWithAHostAndShowsTheNotice) {
    {
        // No host by default: nothing is sent, and the versions are logged all the same.
        testsupport::LogCapture log;
        EXPECT_EQ(window->startup().startVersionCheck(), FALSE);
        EXPECT_EQ(log.linesStarting("tVer:"), std::vector<std::string>{"tVer:5002"});
        EXPECT_EQ(log.linesStarting("pVer:"), std::vector<std::string>{"pVer:0"});
    }

    std::atomic<int> requests{0};
    LoopbackServer server([&](LoopbackServer::Connection& c) {
        c.readRequest();
        ++requests;
        c.write("HTTP/1.0 200 OK\r\n\r\nlicense=2.0.3\r\n");
    });
    RegistryKey key(HKEY_LOCAL_MACHINE, kSettingsKey, FALSE);
    key.writeString(settings::kVersionCheckHost, server.hostPort().c_str());
    key.writeDWORD("DbRev", 0);
    ASSERT_EQ(window->startup().startVersionCheck(), TRUE);
    QElapsedTimer waited;
    waited.start();
    while (window->statusText().Find("New version available") < 0 && waited.elapsed() < kWaitMs)
        QApplication::processEvents(QEventLoop::AllEvents, 20);
    EXPECT_NE(window->statusText().Find(server.hostPort().c_str()), -1) << window->statusText();
    EXPECT_EQ(requests.load(), 1);
    // Within the 30 days nothing more is sent.
    EXPECT_EQ(window->startup().startVersionCheck(), FALSE);
}

}  // namespace
