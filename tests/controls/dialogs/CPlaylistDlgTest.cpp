#include "controls/dialogs/CPlaylistDlg.h"

#include <gtest/gtest.h>
#include <sys/stat.h>

#include <QApplication>
#include <QPushButton>
#include <QScreen>
#include <QTest>
#include <cmath>
#include <deque>
#include <filesystem>
#include <string>
#include <vector>

#include "controls/widgets/CSkinButton.h"
#include "controls/widgets/CSkinLabel.h"
#include "controls/widgets/CSkinListBox.h"
#include "controls/window/AppMessages.h"
#include "controls/window/MainWindowLink.h"
#include "controls/window/SkinScale.h"
#include "controls/window/WinMapping.h"
#include "tests/controls/DialogWorld.h"
#include "tests/controls/ModalDriver.h"
#include "tests/controls/Screenshot.h"
#include "tests/support/Wait.h"
#include "util/FileUtil.h"

namespace {

namespace fs = std::filesystem;

TEST(SongsHeaderText, SumsTheLengthsAsMilliseconds) {
    struct Case {
        std::vector<int> lengths;
        const char* text;
    };
    const Case cases[] = {
        {{}, "Songs"},
        {{215000, 500, 0}, "Songs: 3, duration: 00:03:35"},
        // A song shorter than a second is that many milliseconds, not seconds.
        {{150000, 850}, "Songs: 2, duration: 00:02:30"},
        {{999, 1000, 1}, "Songs: 3, duration: 00:00:02"},
        {{3600000, 3600000, 3599999}, "Songs: 3, duration: 02:59:59"},
        {{-5, 2000}, "Songs: 2, duration: 00:00:02"},
    };
    for (const Case& c : cases)
        EXPECT_EQ(songsHeaderText(c.lengths.data(), static_cast<int>(c.lengths.size())), c.text);
}

PlaylistLayoutInput chooserInput(int pct) {
    PlaylistLayoutInput in;
    in.clientWidth = 620;
    in.clientHeight = 400;
    in.editMode = 0;
    in.borderWidth = 5;
    in.borderHorz = 5;
    in.borderVert = 5;
    in.borderPanel = 5;
    in.button = SIZE{50, 20};
    in.statusHeight = 18;
    in.titleText = SIZE{100, 16};
    in.exitButton = SIZE{16, 16};
    in.headerTextHeight = 14;
    in.namesWidthPct = pct;
    return in;
}

TEST(PlaylistLayout, TheDividerIsTheShareOfTheContentWidthWithinTheColumnLimits) {
    // Content 600 pixels wide from x = 10; buttons 50 wide; BorderHorz 5.
    struct Case {
        int pct;
        int divider;
    };
    for (const Case c : {Case{25, 150}, Case{0, 10 + 105}, Case{100, 10 + 550}, Case{50, 300}}) {
        const PlaylistLayout l = layoutPlaylistDialog(chooserInput(c.pct));
        EXPECT_EQ(l.divider, c.divider) << c.pct;
        EXPECT_EQ(l.namesList.left, 10);
        EXPECT_EQ(l.namesList.right, c.divider);
        EXPECT_EQ(l.songsList.left, c.divider + 5);
        EXPECT_EQ(l.songsList.right, 610);
        EXPECT_EQ(l.dividerRect.left, c.divider);
        EXPECT_EQ(l.dividerRect.right, c.divider + 5);
    }
    const PlaylistLayout l = layoutPlaylistDialog(chooserInput(25));
    EXPECT_EQ(l.minNamesWidth, 105);
    EXPECT_EQ(l.maxNamesWidth, 550);
    // Title centred under the top border, the panel below it, the buttons on the panel's
    // inner bottom edge, the status line and the lists above them.
    EXPECT_EQ(l.title.left, 310 - 52);
    EXPECT_EQ(l.title.top, 5);
    EXPECT_EQ(l.panel.top, l.title.bottom + 5);
    EXPECT_EQ(l.buttons[0].left, 10);
    EXPECT_EQ(l.buttons[0].bottom, 400 - 10);
    EXPECT_EQ(l.buttons[6].left, 10 + 6 * 55);
    EXPECT_EQ(l.status.bottom, l.buttons[0].top - 5);
    EXPECT_EQ(l.namesList.bottom, l.status.top - 5);
    EXPECT_EQ(l.namesHeader.bottom - l.namesHeader.top, 18);
    EXPECT_EQ(l.exitButton.left, 620 - 16 - 5);
}

// Names that would be cut widen their column, up to two thirds of the content (600 px from
// x = 10); a share the user made wider stays.
TEST(PlaylistLayout, TheNamesColumnWidensForNamesThatWouldBeCut) {
    const struct {
        int pct, needed, divider;
    } cases[] = {
        {25, 0, 150},          // no need told: the share
        {25, 120, 150},        // the names fit the share
        {25, 320, 10 + 320},   // widened to what the names need
        {25, 900, 10 + 400},   // up to two thirds
        {80, 320, 480},        // a wider share stays (taken as an x, as the share is)
    };
    for (const auto& c : cases) {
        PlaylistLayoutInput in = chooserInput(c.pct);
        in.namesNeeded = c.needed;
        const PlaylistLayout l = layoutPlaylistDialog(in);
        EXPECT_EQ(l.divider, c.divider) << c.pct << " " << c.needed;
        EXPECT_EQ(l.songsList.left, c.divider + 5);
    }
}

TEST(PlaylistLayout, TheEditorStartsBelowTheCaptionWithoutPanel) {
    PlaylistLayoutInput in = chooserInput(25);
    in.editMode = 1;
    const PlaylistLayout l = layoutPlaylistDialog(in);
    EXPECT_EQ(l.namesHeader.top, 5);
    EXPECT_EQ(l.namesList.left, 0);
    EXPECT_EQ(l.buttons[0].bottom, 400);
    EXPECT_EQ(l.songsList.right, 620);
}

TEST(PlaylistLayout, ADroppedDividerStoresItsShareAndNeverAHugeValue) {
    // Measured against the client width less 20, from the names list's left edge.
    EXPECT_EQ(dividerPercent(160, 10, 620, 25), 25u);
    EXPECT_EQ(dividerPercent(610, 10, 620, 25), 100u);
    // Left of the list the share is 0, not a negative number stored as a large DWORD.
    EXPECT_EQ(dividerPercent(3, 10, 620, 25), 0u);
    EXPECT_EQ(dividerPercent(-400, 10, 620, 25), 0u);
    // A client too narrow to measure keeps what was stored.
    EXPECT_EQ(dividerPercent(100, 10, 20, 33), 33u);
}

// Answers the text-entry dialog from a script and records what it was asked.
class ScriptedPlaylistDlg : public CPlaylistDlg {
public:
    using CPlaylistDlg::CPlaylistDlg;

    struct Answer {
        int code;
        CString text;
    };
    std::deque<Answer> answers;
    std::vector<std::string> asked;

protected:
    int askText(const CString& title, CString& value) override {
        asked.push_back(title.str() + "|" + value.str());
        return next(&value);
    }
    int confirm(const CString& title, const CString& prompt) override {
        asked.push_back(title.str() + "|" + prompt.str());
        return next(nullptr);
    }

private:
    int next(CString* value) {
        if (answers.empty())
            return 0;
        const Answer a = answers.front();
        answers.pop_front();
        if (value && a.code == 1)
            *value = a.text;
        return a.code;
    }
};

class PlaylistDlgTest : public DialogWorld {
protected:
    PlaylistDlgTest() {
        fs::create_directories((root_.path() + "/music").str());
        addSong("one", "Alpha", 215000);
        addSong("two", "Beta", 500);
        addSong("three", "Gamma", 0);
        addSong("four", "Delta", 61000);
        writePlaylist("Mix", {"one", "two", "three"});
        writePlaylist("Other", {"four", "one"});
        writePlaylist("Zed", {"two"});
    }

    CString music(const char* name) const { return root_.path() + "/music/" + name + ".mp3"; }

    void addSong(const char* name, const char* artist, int length) {
        TempDir::write(music(name), "not really audio");
        CString text;
        text.Format("%d", length);
        const CString file = music(name);
        SongPtr s = song({"Rock", artist, "Album", name, file.c_str(), "", "", text.c_str()});
        lib_->library().addSong(s);
    }
    std::string m3u(std::initializer_list<const char*> names) const {
        std::string text;
        for (const char* n : names) text += music(n).str() + "\r\n";
        return text;
    }
    void writePlaylist(const char* name, std::initializer_list<const char*> songs) {
        fs::create_directories((dataDir() + "/playlists").str());
        TempDir::write(playlistFile(name), m3u(songs));
    }
    std::string readPlaylist(const char* name) const { return TempDir::read(playlistFile(name)); }

    std::unique_ptr<ScriptedPlaylistDlg> open(BOOL editMode = 1) {
        auto dialog = std::make_unique<ScriptedPlaylistDlg>(&callbacks_, nullptr, editMode);
        dialog->OnInitDialog();
        dialog->show();
        return dialog;
    }
    static std::vector<std::string> rows(CSkinListBox* list) {
        std::vector<std::string> out;
        for (int i = 0; i < list->GetCount(); ++i) {
            CString text;
            list->GetText(i, text);
            out.push_back(text.str());
        }
        return out;
    }
    static void selectPlaylist(CPlaylistDlg& dialog, const char* name) {
        for (int i = 0; i < dialog.namesList()->GetCount(); ++i) {
            CString text;
            dialog.namesList()->GetText(i, text);
            if (text == name)
                dialog.namesList()->SetCurSel(i);
        }
        dialog.showPlaylistSongs();
    }
    static std::string header(CPlaylistDlg& dialog) {
        CString text;
        dialog.songsHeader()->getText(text);
        return text.str();
    }
    // The three lists and the rows agree entry by entry.
    static void expectInStep(CPlaylistDlg& dialog) {
        const std::vector<std::string> shown = rows(dialog.songsList());
        ASSERT_EQ(static_cast<int>(shown.size()), dialog.paths().GetSize());
        ASSERT_EQ(dialog.descriptions().GetSize(), dialog.paths().GetSize());
        ASSERT_EQ(static_cast<int>(dialog.lengths().size()), dialog.paths().GetSize());
        for (size_t i = 0; i < shown.size(); ++i) {
            EXPECT_EQ(shown[i], dialog.descriptions()[static_cast<int>(i)].str());
            EXPECT_NE(
                shown[i].find(fs::path(dialog.paths()[static_cast<int>(i)].str()).stem().string()),
                std::string::npos);
        }
    }
};

TEST_F(PlaylistDlgTest, OpensOnTheFirstPlaylistWithCountAndDuration) {
    auto dialog = open();
    EXPECT_EQ(rows(dialog->namesList()), (std::vector<std::string>{"Mix", "Other", "Zed"}));
    EXPECT_EQ(dialog->currentName(), "Mix");
    EXPECT_EQ(
        rows(dialog->songsList()),
        (std::vector<std::string>{"one by Alpha on Album in Rock", "two by Beta on Album in Rock",
                                  "three by Gamma on Album in Rock"}));
    EXPECT_EQ(header(*dialog), "Songs: 3, duration: 00:03:35");
    EXPECT_EQ(dialog->windowTitle(), "Playlist Editor");
    EXPECT_FALSE(dialog->saveButton()->isEnabled());
    EXPECT_EQ(dialog->size(), QSize(500, 400));
    expectInStep(*dialog);
}

TEST_F(PlaylistDlgTest, MovesKeepTheListsInStepAndSaveWritesTheNewOrder) {
    auto dialog = open();
    dialog->OnSetFocusSongs();
    dialog->songsList()->SetCurSel(2);
    dialog->OnUpButton();
    EXPECT_EQ(dialog->songsList()->GetCurSel(), 1);
    expectInStep(*dialog);
    EXPECT_TRUE(dialog->changed());
    EXPECT_TRUE(dialog->saveButton()->isEnabled());
    // Up on row 0 keeps the order but still counts as a change.
    dialog->songsList()->SetCurSel(0);
    dialog->OnUpButton();
    // Down on the last row stays there.
    dialog->songsList()->SetCurSel(2);
    dialog->OnDownButton();
    EXPECT_EQ(dialog->songsList()->GetCurSel(), 2);
    expectInStep(*dialog);
    // The list's own Alt+Up has moved its row already and reports the old index.
    dialog->songsList()->SetCurSel(1);
    CString moved;
    dialog->songsList()->GetText(1, moved);
    dialog->songsList()->DeleteString(1);
    dialog->songsList()->InsertString(0, moved);
    dialog->SendMessage(WM_APP_MOVE_ENTRY_UP, 1, 1);
    expectInStep(*dialog);
    EXPECT_EQ(readPlaylist("Mix"), m3u({"one", "two", "three"}));

    dialog->answers.push_back({1, "Mix"});
    dialog->OnSaveButton();
    EXPECT_EQ(dialog->asked.back(), "Playlist Name|Mix");
    EXPECT_EQ(readPlaylist("Mix"), m3u({"three", "one", "two"}));
    EXPECT_FALSE(dialog->changed());
    EXPECT_FALSE(dialog->saveButton()->isEnabled());

    // Saving under a new name writes a new file and leaves the old one alone.
    dialog->songsList()->SetCurSel(0);
    dialog->OnDeleteButton();
    expectInStep(*dialog);
    dialog->answers.push_back({1, "Shorter"});
    dialog->OnSaveButton();
    EXPECT_EQ(readPlaylist("Shorter"), m3u({"one", "two"}));
    EXPECT_EQ(readPlaylist("Mix"), m3u({"three", "one", "two"}));
    EXPECT_EQ(prompter_.count(), 0u);
}

TEST_F(PlaylistDlgTest, SwitchingWithUnsavedChangesAsksAndKeepsOrReloads) {
    auto dialog = open();
    dialog->OnSetFocusSongs();
    dialog->songsList()->SetCurSel(1);
    dialog->OnUpButton();
    const std::vector<std::string> edited = rows(dialog->songsList());

    // OK (save first): the edited order stays and "Mix" is selected again.
    prompter_.addAnswer(1);
    selectPlaylist(*dialog, "Other");
    ASSERT_EQ(prompter_.count(), 1u);
    EXPECT_EQ(prompter_.last().caption, "Confirmation");
    EXPECT_EQ(prompter_.last().text,
              "You have made changes to your \"Mix\" playlist.\r\nDo you wish to first save it?");
    EXPECT_TRUE(prompter_.last().showCancel);
    EXPECT_EQ(rows(dialog->songsList()), edited);
    EXPECT_EQ(dialog->namesList()->GetCurSel(), 0);
    EXPECT_TRUE(dialog->changed());
    expectInStep(*dialog);

    // Cancel: the edits are dropped, "Mix" is read again from its file, still selected.
    prompter_.addAnswer(0);
    selectPlaylist(*dialog, "Other");
    EXPECT_EQ(dialog->currentName(), "Mix");
    EXPECT_EQ(dialog->namesList()->GetCurSel(), 0);
    EXPECT_FALSE(dialog->changed());
    EXPECT_EQ(dialog->paths()[0], music("one"));
    expectInStep(*dialog);

    // Without changes the clicked playlist shows at once.
    selectPlaylist(*dialog, "Other");
    EXPECT_EQ(dialog->currentName(), "Other");
    EXPECT_EQ(header(*dialog), "Songs: 2, duration: 00:04:36");
    EXPECT_EQ(prompter_.count(), 2u);
    EXPECT_EQ(readPlaylist("Mix"), m3u({"one", "two", "three"}));
}

TEST_F(PlaylistDlgTest, RenameAsksBeforeOverwritingAndBeforeDroppingEdits) {
    auto dialog = open();
    // Declined overwrite: both files stay as they were.
    dialog->answers.push_back({1, "Other"});
    dialog->answers.push_back({0, ""});
    dialog->OnRenameButton();
    ASSERT_EQ(dialog->asked.size(), 2u);
    EXPECT_EQ(dialog->asked[0], "New name for Playlist \"Mix\"|Mix");
    EXPECT_EQ(dialog->asked[1], "Rename playlist Mix to Other|Playlist Other exists. Overwrite?");
    EXPECT_EQ(readPlaylist("Mix"), m3u({"one", "two", "three"}));
    EXPECT_EQ(readPlaylist("Other"), m3u({"four", "one"}));

    // A new name renames the file and selects it.
    dialog->answers.push_back({1, "Fresh"});
    dialog->OnRenameButton();
    EXPECT_FALSE(fs::exists(playlistFile("Mix").str()));
    EXPECT_EQ(readPlaylist("Fresh"), m3u({"one", "two", "three"}));
    EXPECT_EQ(rows(dialog->namesList()), (std::vector<std::string>{"Fresh", "Other", "Zed"}));

    // With unsaved edits the question comes first; OK keeps the edits and renames nothing.
    dialog->OnSetFocusSongs();
    dialog->songsList()->SetCurSel(1);
    dialog->OnDownButton();
    dialog->OnSetFocusNames();
    prompter_.addAnswer(1);
    const size_t askedBefore = dialog->asked.size();
    dialog->OnRenameButton();
    EXPECT_EQ(dialog->asked.size(), askedBefore);
    EXPECT_TRUE(dialog->changed());
    EXPECT_EQ(prompter_.count(), 1u);

    // Accepted overwrite replaces the other playlist. Dropping the edits reloads "Fresh", so
    // "Zed" takes a second click.
    prompter_.addAnswer(0);
    selectPlaylist(*dialog, "Zed");
    EXPECT_EQ(dialog->currentName(), "Fresh");
    selectPlaylist(*dialog, "Zed");
    dialog->answers.push_back({1, "Other"});
    dialog->answers.push_back({1, ""});
    dialog->OnRenameButton();
    EXPECT_EQ(readPlaylist("Other"), m3u({"two"}));
    EXPECT_FALSE(fs::exists(playlistFile("Zed").str()));
}

TEST_F(PlaylistDlgTest, BadNamesAreRefusedWithAMessageAndNothingIsLost) {
    auto dialog = open();
    dialog->OnSetFocusSongs();
    dialog->songsList()->SetCurSel(1);
    dialog->OnUpButton();
    for (const char* bad : {"../escape", ".hidden", "a/b", ""}) {
        prompter_.clear();
        dialog->answers.push_back({1, bad});
        dialog->OnSaveButton();
        ASSERT_EQ(prompter_.count(), 1u) << bad;
        EXPECT_NE(prompter_.last().text.Find("cannot be a playlist name"), -1);
        EXPECT_TRUE(dialog->changed()) << bad;
        EXPECT_TRUE(dialog->saveButton()->isEnabled());
    }
    dialog->OnSetFocusNames();
    prompter_.clear();
    prompter_.addAnswer(0);  // drop the edits for the rename
    dialog->answers.push_back({1, ".dot"});
    dialog->OnRenameButton();
    EXPECT_EQ(prompter_.last().caption, "Error");
    EXPECT_EQ(readPlaylist("Mix"), m3u({"one", "two", "three"}));
    std::vector<std::string> left;
    for (const auto& entry : fs::directory_iterator((dataDir() + "/playlists").str()))
        left.push_back(entry.path().filename().string());
    std::sort(left.begin(), left.end());
    EXPECT_EQ(left, (std::vector<std::string>{"Mix.m3u", "Other.m3u", "Zed.m3u"}));
}

TEST_F(PlaylistDlgTest, DeletingAPlaylistAsksAndShowsTheOneThatTookItsRow) {
    auto dialog = open();
    dialog->answers.push_back({0, ""});
    dialog->OnDeleteButton();
    EXPECT_EQ(dialog->asked.back(), "Confirmation|Delete playlist Mix?");
    EXPECT_TRUE(fs::exists(playlistFile("Mix").str()));
    dialog->answers.push_back({1, ""});
    dialog->OnDeleteButton();
    EXPECT_FALSE(fs::exists(playlistFile("Mix").str()));
    EXPECT_EQ(rows(dialog->namesList()), (std::vector<std::string>{"Other", "Zed"}));
    EXPECT_EQ(dialog->currentName(), "Other");
    expectInStep(*dialog);
}

TEST_F(PlaylistDlgTest, VanishedAndDamagedPlaylistsShowTheLibrarysMessage) {
    auto dialog = open();
    fs::remove(playlistFile("Other").str());
    selectPlaylist(*dialog, "Other");
    EXPECT_EQ(prompter_.count(), 1u);
    EXPECT_EQ(prompter_.last().caption, "alert");
    EXPECT_EQ(dialog->songsList()->GetCount(), 0);
    EXPECT_EQ(header(*dialog), "Songs");
    expectInStep(*dialog);
    // A playlist naming a file that is gone shows it marked, with no length.
    TempDir::write(playlistFile("Zed"), "/nowhere/gone.mp3\r\n\xff\xfe\r\n");
    selectPlaylist(*dialog, "Zed");
    ASSERT_EQ(dialog->songsList()->GetCount(), 2);
    EXPECT_EQ(rows(dialog->songsList())[0], "X /nowhere/gone.mp3");
    expectInStep(*dialog);
}

TEST_F(PlaylistDlgTest, LeavingAsksOnlyWithChangesAndLoadHandsOverTheName) {
    auto dialog = open();
    CString loaded;
    dialog->setLoadHandler([&loaded](const CString& name) { loaded = name; });
    dialog->OnSetFocusSongs();
    dialog->songsList()->SetCurSel(0);
    dialog->OnDeleteButton();
    prompter_.addAnswer(1);
    dialog->navExit();
    EXPECT_TRUE(dialog->isVisible());
    prompter_.addAnswer(1);
    dialog->OnLoadButton();
    EXPECT_TRUE(loaded.IsEmpty());
    prompter_.addAnswer(0);
    dialog->OnLoadButton();
    EXPECT_EQ(loaded, "Mix");
    EXPECT_FALSE(dialog->isVisible());
    EXPECT_EQ(dialog->result(), 0);
    EXPECT_EQ(readPlaylist("Mix"), m3u({"one", "two", "three"}));
}

TEST_F(PlaylistDlgTest, RemotePagingMovesByAPageAndShowsTheSelection) {
    for (int i = 0; i < 40; ++i) writePlaylist(("List" + std::to_string(10 + i)).c_str(), {"one"});
    auto dialog = open();
    dialog->OnSetFocusNames();
    const int page = dialog->namesList()->height() / dialog->namesList()->GetItemHeight() - 1;
    ASSERT_GT(page, 1);
    dialog->navPageDown();
    EXPECT_EQ(dialog->namesList()->GetCurSel(), page);
    EXPECT_EQ(dialog->currentName(), rows(dialog->namesList())[static_cast<size_t>(page)]);
    dialog->navPageUp();
    dialog->navPageUp();
    EXPECT_EQ(dialog->namesList()->GetCurSel(), 0);
    CString loaded;
    dialog->setLoadHandler([&loaded](const CString& name) { loaded = name; });
    dialog->navActivate();
    EXPECT_EQ(loaded, "List10");
}

TEST_F(PlaylistDlgTest, TheSizeAndTheDividerAreKeptInTheRegistry) {
    {
        auto dialog = open();
        dialog->resize(300, 200);
        EXPECT_EQ(dialog->size(), QSize(500, 400));
        dialog->resize(800, 600);
        QApplication::processEvents();
        // A resize only lays out; the size is kept when the dialog closes.
        EXPECT_EQ(regDword("LoadPlaylistWidth", 0), 0u);
        const int left = dialog->layout().namesList.left;
        dialog->applyDivider(left - 30);
        EXPECT_EQ(regDword("LoadPlaylistNamesWidthPct", 99), 0u);
        EXPECT_EQ(dialog->layout().namesList.right - left, dialog->layout().minNamesWidth);
        dialog->applyDivider(left + 390);
        EXPECT_EQ(regDword("LoadPlaylistNamesWidthPct", 99), 50u);
        dialog->OnCancel();
        EXPECT_EQ(regDword("LoadPlaylistWidth", 0), 800u);
        EXPECT_EQ(regDword("LoadPlaylistHeight", 0), 600u);
    }
    auto again = open(0);
    EXPECT_EQ(again->size(), QSize(800, 600));
    const PlaylistLayout& l = again->layout();
    EXPECT_EQ(l.divider, (l.songsList.right - l.namesList.left) / 2);
}

// At the main window's TV size the chooser opens as much larger as the skin is drawn, and the
// editor as the desktop's text, never past the screen; each keeps the size it would have at
// the desktop's size, so that a normal window opens it as the user left it.
TEST_F(PlaylistDlgTest, AtTheTvSizeTheSizeGrowsWithWhatTheDialogShows) {
    struct TvWindow : MainWindowLink {
        LOGFONT fontTitles() override { return {}; }
        RECT lastLayoutRect() override { return RECT{0, 0, 800, 600}; }
        void navWindowOpened(CWnd*) override {}
        void navWindowClosed(CWnd*) override {}
        WindowScale windowScale() override { return {1.5, 1.25}; }
    } tv;
    setRegDword("LoadPlaylistWidth", 500);
    setRegDword("LoadPlaylistHeight", 400);
    MainWindowLink* previous = setMainWindowLink(&tv);
    const QSize room = QApplication::primaryScreen()->availableGeometry().size();
    for (const auto& [editMode, factor] : {std::pair{BOOL{0}, 1.5}, std::pair{BOOL{1}, 1.25}}) {
        auto dialog = open(editMode);
        EXPECT_EQ(dialog->size(), scaledSize(QSize(500, 400), factor).boundedTo(room)) << editMode;
        dialog->resize(dialog->size() + QSize(60, 0));
        dialog->OnCancel();
        EXPECT_EQ(regDword("LoadPlaylistWidth", 0),
                  static_cast<DWORD>(std::lround(dialog->width() / factor)))
            << editMode;
        setRegDword("LoadPlaylistWidth", 500);
        setRegDword("LoadPlaylistHeight", 400);
    }
    // A stored size larger than the screen opens within it.
    setRegDword("LoadPlaylistWidth", 5000);
    setRegDword("LoadPlaylistHeight", 4000);
    auto huge = open(0);
    EXPECT_LE(huge->width(), room.width());
    EXPECT_LE(huge->height(), room.height());
    setMainWindowLink(previous);
}

// Sizes and shares out of range in the store open the dialog as a first start does.
TEST_F(PlaylistDlgTest, GarbageSizesInTheStoreOpenTheDialogAsAtFirst) {
    const auto first = open(0);
    const QSize size = first->size();
    const PlaylistLayout fresh = first->layout();
    first->hide();
    const struct {
        DWORD width, height, pct;
    } cases[] = {
        {0, 0xFFFFFFFF, 0x7FFFFFFF}, {100000, 0x80000000, 101}, {0xFFFFFFFB, 0, 4294967295}};
    for (const auto& c : cases) {
        SCOPED_TRACE(std::to_string(c.width) + " " + std::to_string(c.height) + " " +
                     std::to_string(c.pct));
        setRegDword("LoadPlaylistWidth", c.width);
        setRegDword("LoadPlaylistHeight", c.height);
        setRegDword("LoadPlaylistNamesWidthPct", c.pct);
        const auto dialog = open(0);
        EXPECT_EQ(dialog->size(), size);
        EXPECT_EQ(dialog->layout().divider, fresh.divider);
        EXPECT_EQ(dialog->layout().namesList.right, fresh.namesList.right);
        EXPECT_EQ(dialog->layout().songsList.left, fresh.songsList.left);
    }
}

// The rectangle of a list's row in a picture of its window.
QRect rowIn(QWidget& window, const CSkinListBox& list, int row) {
    const QRect client = list.clientRect();
    const int height = list.GetItemHeight();
    return QRect(
        list.mapTo(&window, client.topLeft()) + QPoint(0, (row - list.GetTopIndex()) * height),
        QSize(client.width(), height));
}

// A row as the picture shows it: filled with fill (its left edge is clear of the text) and
// carrying text.
void expectRow(const QImage& picture, QWidget& window, const CSkinListBox& list, int row,
               const QColor& fill) {
    const QRect area = rowIn(window, list, row);
    EXPECT_EQ(QColor(picture.pixel(area.topLeft())), fill) << "row " << row;
    EXPECT_GT(inkPixels(picture, area, fill.rgb()), 30) << "no text in row " << row;
}

// Pictures for a person to look at, checked where they show that the window is right.
TEST_F(PlaylistDlgTest, Screenshots) {
    {
        auto editor = open(1);
        ASSERT_TRUE(QTest::qWaitForWindowActive(editor.get(), kWaitMs));
        editor->songsList()->setFocus();
        editor->OnSetFocusSongs();
        editor->songsList()->SetCurSel(1);
        editor->OnSelChangeSongs();
        QApplication::processEvents();
        ASSERT_TRUE(editor->songsList()->hasFocus());
        const QImage picture = editor->grab().toImage();
        // The editor keeps the system's colours: the focused list's selection in the
        // highlight, the other list's selection in the button colour, other rows on the base.
        const QPalette colours = editor->songsList()->palette();
        expectRow(picture, *editor, *editor->songsList(), 1, colours.color(QPalette::Highlight));
        expectRow(picture, *editor, *editor->songsList(), 0, colours.color(QPalette::Base));
        expectRow(picture, *editor, *editor->namesList(), 0, colours.color(QPalette::Button));
        screenshot(*editor, "playlist-editor.png");
    }
    auto chooser = open(0);
    EXPECT_EQ(chooser->windowTitle(), "Choose Playlist to Play");
    EXPECT_FALSE(chooser->saveButton()->isVisible());
    ASSERT_TRUE(QTest::qWaitForWindowActive(chooser.get(), kWaitMs));
    chooser->namesList()->setFocus();
    QApplication::processEvents();
    ASSERT_TRUE(chooser->namesList()->hasFocus());
    const QImage picture = chooser->grab().toImage();
    // The chooser is in the skin's colours: the chosen playlist in the selection colour, the
    // next one on the list colour, the first of its songs in the colour of an unfocused
    // selection, the songs' header in the header colour.
    JVConfig& skin = *settings_;
    expectRow(picture, *chooser, *chooser->namesList(), 0, toQColor(skin.getColorBgSel()));
    expectRow(picture, *chooser, *chooser->namesList(), 1, toQColor(skin.getColorBgNormal()));
    expectRow(picture, *chooser, *chooser->songsList(), 0, toQColor(skin.getColorBgHigh()));
    const QRect header = areaIn(*chooser, *chooser->songsHeader());
    const QRgb headerInk = toQColor(skin.getColorFgColHdr()).rgb();
    int headerText = 0;
    for (int y = header.top(); y <= header.bottom(); ++y) {
        for (int x = header.left(); x <= header.right(); ++x)
            headerText += (picture.pixel(x, y) | 0xFF000000u) == headerInk;
    }
    EXPECT_GT(headerText, 30);
    screenshot(*chooser, "playlist-chooser.png");
}

}  // namespace

namespace {

TEST_F(PlaylistDlgTest, KeysDeleteAskOnEscapeAndEnterLoadsAfterAsking) {
    auto dialog = open();
    dialog->OnSetFocusSongs();
    dialog->songsList()->SetCurSel(1);
    QTest::keyClick(dialog->songsList(), Qt::Key_Delete);
    EXPECT_EQ(dialog->songsList()->GetCount(), 2);
    EXPECT_EQ(dialog->songsList()->GetCurSel(), 1);
    expectInStep(*dialog);
    // The count, the length and the line below no longer speak of the song taken out.
    EXPECT_EQ(header(*dialog), "Songs: 2, duration: 00:03:35");
    CString status;
    dialog->statusLabel()->getText(status);
    EXPECT_EQ(status, "three by Gamma on Album in Rock");
    prompter_.addAnswer(1);
    QTest::keyClick(dialog.get(), Qt::Key_Escape);
    EXPECT_EQ(prompter_.count(), 1u);
    EXPECT_TRUE(dialog->isVisible());
    // Enter is Load: it asks about the changes too, and loads once they may go.
    CString loaded;
    dialog->setLoadHandler([&loaded](const CString& name) { loaded = name; });
    prompter_.addAnswer(1);
    QTest::keyClick(dialog->songsList(), Qt::Key_Return);
    EXPECT_EQ(prompter_.count(), 2u);
    EXPECT_TRUE(dialog->isVisible());
    EXPECT_EQ(loaded, "");
    prompter_.addAnswer(0);
    QTest::keyClick(dialog->songsList(), Qt::Key_Return);
    EXPECT_EQ(prompter_.count(), 3u);
    EXPECT_FALSE(dialog->isVisible());
    EXPECT_EQ(loaded, "Mix");
}

// In the chooser Enter loads the selected playlist from the list and from the framed Load
// button, as Space, a click and the remote's Select do; on another button Enter is that
// button.
TEST_F(PlaylistDlgTest, EnterInTheChooserLoadsWhereverTheFocusIs) {
    struct Case {
        const char* focus;  // the object name of the focused control
        int key;
        const char* loaded;
    };
    const Case cases[] = {
        {"208", Qt::Key_Return, "Other"},  // the playlist names
        {"218", Qt::Key_Enter, "Other"},   // the songs
        {"432", Qt::Key_Return, "Other"},  // Load
        {"432", Qt::Key_Space, "Other"},   // Load by Space, as before
        {"2", Qt::Key_Return, ""},         // Cancel
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(std::string(c.focus) + " " + std::to_string(c.key));
        auto dialog = open(0);
        CString loaded;
        dialog->setLoadHandler([&loaded](const CString& name) { loaded = name; });
        selectPlaylist(*dialog, "Other");
        auto* focus = dialog->findChild<QWidget*>(c.focus);
        ASSERT_NE(focus, nullptr);
        focus->setFocus(Qt::TabFocusReason);
        QTest::keyClick(focus, static_cast<Qt::Key>(c.key));
        QApplication::processEvents();
        EXPECT_EQ(loaded, c.loaded);
        EXPECT_FALSE(dialog->isVisible());
    }
}

TEST_F(PlaylistDlgTest, TheMouseDragsTheDividerAndSizesTheChooserFromItsCorner) {
    auto dialog = open(0);
    QWidget* client = dialog->clientArea();
    const PlaylistLayout before = dialog->layout();
    const QPoint grab((before.dividerRect.left + before.dividerRect.right) / 2,
                      before.dividerRect.top + 2);
    const int client20 = client->width() - 20;
    QTest::mousePress(client, Qt::LeftButton, {}, grab);
    QTest::mouseMove(client, QPoint(before.namesList.left + client20 / 2, grab.y()));
    QTest::mouseRelease(client, Qt::LeftButton, {},
                        QPoint(before.namesList.left + client20 / 2, grab.y()));
    EXPECT_EQ(regDword("LoadPlaylistNamesWidthPct", 0), 50u);
    EXPECT_GT(dialog->layout().divider, before.divider);

    const QPoint corner(client->width() - 5, client->height() - 5);
    QTest::mousePress(client, Qt::LeftButton, {}, corner);
    QTest::mouseMove(client, corner + QPoint(100, 50));
    QTest::mouseRelease(client, Qt::LeftButton, {}, corner + QPoint(100, 50));
    EXPECT_EQ(dialog->size(), QSize(600, 450));
    QTest::mousePress(client, Qt::LeftButton, {}, QPoint(595, 445));
    QTest::mouseMove(client, QPoint(100, 100));
    QTest::mouseRelease(client, Qt::LeftButton, {}, QPoint(100, 100));
    EXPECT_EQ(dialog->size(), QSize(500, 400));
}

}  // namespace

namespace {

TEST_F(PlaylistDlgTest, AltArrowsOnTheSongsReachTheDialogThroughTheListsOwnerSlot) {
    auto dialog = open();
    dialog->OnSetFocusSongs();
    dialog->songsList()->SetCurSel(2);
    QTest::keyClick(dialog->songsList(), Qt::Key_Up, Qt::AltModifier);
    QApplication::processEvents();
    EXPECT_EQ(dialog->songsList()->GetCurSel(), 1);
    EXPECT_TRUE(dialog->changed());
    expectInStep(*dialog);
    EXPECT_EQ(dialog->paths()[1], music("three"));
}

TEST_F(PlaylistDlgTest, ASaveOrRenameThatFailsKeepsTheChangesAndSaysSo) {
    auto dialog = open();
    dialog->OnSetFocusSongs();
    dialog->songsList()->SetCurSel(1);
    dialog->OnUpButton();
    {
        chmod(root_.path(), 0755);
        chmod(dataDir(), 0755);
        chmod(dataDir() + "/playlists", 0555);
        testsupport::AsUnprivilegedUser user;
        dialog->answers.push_back({1, "Mix"});
        dialog->OnSaveButton();
    }
    chmod(dataDir() + "/playlists", 0755);
    ASSERT_EQ(prompter_.count(), 1u);
    EXPECT_EQ(prompter_.last().caption, "alert");
    EXPECT_TRUE(dialog->changed());
    EXPECT_TRUE(dialog->saveButton()->isEnabled());
    EXPECT_EQ(readPlaylist("Mix"), m3u({"one", "two", "three"}));

    // The playlist vanished meanwhile: the rename says it failed.
    dialog->answers.push_back({1, "Mix"});
    dialog->OnSaveButton();
    EXPECT_EQ(readPlaylist("Mix"), m3u({"two", "one", "three"}));
    fs::remove(playlistFile("Mix").str());
    dialog->answers.push_back({1, "Moved"});
    dialog->OnRenameButton();
    EXPECT_EQ(prompter_.last().caption, "Error");
    EXPECT_EQ(prompter_.last().text, "Unable to rename playlist Mix to Moved");
    EXPECT_FALSE(fs::exists(playlistFile("Moved").str()));
}

}  // namespace

namespace {

TEST_F(PlaylistDlgTest, DoModalRunsTheChooserUntilAPlaylistIsLoaded) {
    ScriptedPlaylistDlg dialog(&callbacks_, nullptr, 0);
    CString loaded;
    dialog.setLoadHandler([&loaded](const CString& name) { loaded = name; });
    whenModal<CPlaylistDlg>([](CPlaylistDlg& shown) {
        shown.namesList()->SetCurSel(1);
        shown.showPlaylistSongs();
        shown.findChild<QPushButton*>("432")->click();
    });
    EXPECT_EQ(dialog.DoModal(), 0);
    EXPECT_EQ(loaded, "Other");
}

}  // namespace
