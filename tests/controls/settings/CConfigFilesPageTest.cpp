/*
 * Works the general settings page on a real CConfigFiles store, with a scripted folder chooser in
 * place of the dialog, and checks the lists, the registry, the folder file and the player
 * callbacks. The fixture builds store, page and window for every test. When the page wants folders
 * it asks its factory for a chooser and gets a ChooserProxy, which passes each call to the one
 * FakeChooser, where the script and the record of showings live. Tests that imitate a later run
 * detach the page, then replace window, store and page in that order.
 */
#include "controls/settings/CConfigFilesPage.h"

#include <gtest/gtest.h>

#include <QApplication>
#include <QCheckBox>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QPushButton>
#include <QRadioButton>
#include <QTest>
#include <filesystem>
#include <utility>

#include "config/CConfigFiles.h"
#include "platform/CArchive.h"
#include "tests/config/ConfigFixture.h"
#include "util/FileUtil.h"
#include "util/String.h"

namespace {

// Answers each showing from a script (button and picks) and records what it was set to.
class FakeChooser : public FolderChooser {
public:
    // What the page had set at the moment of showing. showFiles starts as TRUE, so a page that
    // forgets to turn files off is noticed.
    struct Showing {
        CString start, title, prompt;
        BOOL showFiles = TRUE;
    };
    // One entry per showing, in order: the button that closes the chooser and the paths it then
    // reports.
    std::vector<std::pair<int, std::vector<CString>>> answers;
    std::vector<Showing> showings;

    void setStartFolder(const CString& folder) override { current_.start = folder; }
    void setShowFiles(BOOL show) override { current_.showFiles = show; }
    void setTitle(const CString& text) override { current_.title = text; }
    void setPrompt(const CString& text) override { current_.prompt = text; }
    // Records the showing first, so one beyond the end of the script is seen too. Such a showing
    // is cancelled, which ends a page that keeps asking until it gets a good folder.
    int DoModal() override {
        showings.push_back(current_);
        if (next_ >= answers.size())
            return IDCANCEL;
        picks_ = answers[next_].second;
        return answers[next_++].first;
    }
    void getSelection(CStringList& paths) override {
        // The list is emptied first, so it holds the picks of the latest answered showing and
        // nothing the caller had in it.
        paths.RemoveAll();
        for (const CString& pick : picks_) paths.AddTail(pick);
    }

private:
    // Not cleared between showings: a setting the page does not make again is recorded with its
    // previous value.
    Showing current_;
    size_t next_ = 0;
    std::vector<CString> picks_;
};

// A chooser the page may make and destroy as often as it likes, answering from one script.
class ChooserProxy : public FolderChooser {
public:
    explicit ChooserProxy(FakeChooser& fake) : fake_(fake) {}
    void setStartFolder(const CString& f) override { fake_.setStartFolder(f); }
    void setShowFiles(BOOL s) override { fake_.setShowFiles(s); }
    void setTitle(const CString& t) override { fake_.setTitle(t); }
    void setPrompt(const CString& p) override { fake_.setPrompt(p); }
    int DoModal() override { return fake_.DoModal(); }
    void getSelection(CStringList& paths) override { fake_.getSelection(paths); }

private:
    // Not owned. The script position and the recorded showings therefore outlast each proxy that
    // the page destroys.
    FakeChooser& fake_;
};

class GeneralPageTest : public ConfigFixture {
protected:
    // The callback log is emptied before the store is built, so that nothing from an earlier test
    // stays in it. The page gets a factory and not a chooser, because it owns and deletes what it
    // is given.
    GeneralPageTest() {
        CallbackLog::reset();
        callbacks = CallbackLog::record();
        store = std::make_unique<CConfigFiles>(&callbacks);
        page = std::make_unique<CConfigFilesPage>(
            *store, [this](QWidget*) { return std::make_unique<ChooserProxy>(chooser); });
        page->modified = [this] { ++modifiedCount; };
        host = std::make_unique<QWidget>();
        page->createWindow(host.get());
    }
    // The page must hear that its window is going before the window and its controls are deleted.
    ~GeneralPageTest() override {
        page->windowDestroyed();
        host.reset();
    }
    static QStringList rows(const QListWidget* list) {
        QStringList out;
        for (int i = 0; i < list->count(); ++i) out << list->item(i)->text();
        return out;
    }
    // Reads the folder list from disk, in the data folder the store uses at the time of the call.
    // An empty result means that no folders have been saved there.
    std::vector<CString> folderFile() {
        CStringArray read;
        String::CStringArrayFromFile(read, store->m_dbLocation + "/Jukovant.jvdirs");
        std::vector<CString> out;
        for (int i = 0; i < read.GetSize(); ++i) out.push_back(read[i]);
        return out;
    }

    // The callbacks, store and chooser are declared before the page, so they are destroyed after
    // it; the page and its factory refer to them.
    PlayerCallbacks callbacks;
    std::unique_ptr<CConfigFiles> store;
    FakeChooser chooser;
    std::unique_ptr<CConfigFilesPage> page;
    std::unique_ptr<QWidget> host;
    int modifiedCount = 0;
};

TEST_F(GeneralPageTest, AddKeepsTopFoldersAndCancelDropsTheEdit) {
    // Of the four picks two remain: /music/rock lies under /music and is dropped, the empty path
    // is skipped, and the rest are sorted.
    chooser.answers = {{IDOK, {"/music/rock", "/music", "", "/films"}},
                       {IDOK, {"/music/jazz/cool"}}};
    page->addFolders();
    EXPECT_EQ(rows(page->folderList()), QStringList({"/films", "/music"}));
    ASSERT_EQ(chooser.showings.size(), 1u);
    EXPECT_EQ(chooser.showings[0].title, "Add folders");
    EXPECT_EQ(chooser.showings[0].prompt, "Select folder(s) to be searched.");
    EXPECT_FALSE(chooser.showings[0].showFiles);
    EXPECT_EQ(chooser.showings[0].start, "");
    EXPECT_GT(modifiedCount, 0);

    page->addFolders();
    EXPECT_EQ(chooser.showings[1].start, "/") << "the parent of the last folder shown";
    // /music/jazz/cool is already covered by /music, so the second round adds nothing.
    EXPECT_EQ(rows(page->folderList()), QStringList({"/films", "/music"}));
    EXPECT_TRUE(folderFile().empty()) << "nothing is written before OK";

    page->onCancel();
    EXPECT_EQ(page->folderList()->count(), 0);
    EXPECT_TRUE(store->m_folders.GetSize() == 0);
}

TEST_F(GeneralPageTest, OkStoresTheListsAndTheSwitches) {
    chooser.answers = {{IDOK, {"/b", "/a"}}};
    page->addFolders();
    // Appended after the first answer was used up, so it is the next one in the script.
    chooser.answers.push_back({IDOK, {"/a/skip"}});
    page->addExcludes();
    page->hideGenreBox()->click();
    page->dateButton()->click();
    page->replayGainBox()->click();
    EXPECT_TRUE(page->multiplierEdit()->isEnabled());
    page->multiplierEdit()->setText("1.5");
    page->loggingBox()->click();

    EXPECT_TRUE(page->onApply());
    EXPECT_EQ(folderFile(), (std::vector<CString>{"/a", "/b"}));
    EXPECT_EQ(regDword("HideGenre"), 1u);
    // The odd number stands for a value that was never written: the click on the date button
    // changed nothing, so there was nothing to store.
    EXPECT_EQ(regDword("AlbumSort"), 0xDEADBEEF) << "date order, the default, was already in force";
    EXPECT_EQ(regDword("ReplayGain"), 1u);
    EXPECT_EQ(regDword("Volume"), 75u);
    EXPECT_EQ(regString("ReplayGainMultiplier"), "1.5");
    // Logging is on by default, so the one click turned it off.
    EXPECT_EQ(regDword("Logging"), 0u);
    EXPECT_EQ(store->m_sortOrGenreChanged, 1);
}

TEST_F(GeneralPageTest, RemoveAndClearFollowTheListButtons) {
    chooser.answers = {{IDOK, {"/c", "/a", "/b"}}};
    page->addFolders();
    EXPECT_FALSE(page->removeFolderButton()->isEnabled()) << "nothing selected yet";
    EXPECT_TRUE(page->clearFolderButton()->isEnabled());
    // The list is sorted as /a, /b, /c, so row 2 is /c, the last entry. Once it is gone row 2 no
    // longer exists and the selection has to step back to row 1.
    page->folderList()->setCurrentRow(2);
    EXPECT_TRUE(page->removeFolderButton()->isEnabled());
    page->removeFolder();
    EXPECT_EQ(rows(page->folderList()), QStringList({"/a", "/b"}));
    EXPECT_EQ(page->folderList()->currentRow(), 1) << "the one before the removed last entry";
    page->clearFolders();
    EXPECT_EQ(page->folderList()->count(), 0);
    EXPECT_FALSE(page->removeFolderButton()->isEnabled());
    EXPECT_FALSE(page->clearFolderButton()->isEnabled());
}

TEST_F(GeneralPageTest, TakingBackTheChoosersPicksWorksInAnyOrder) {
    CStringArray picks;
    // The picks are in descending order, unlike the sorted list, so removal has to find each path
    // by its text and not count on matching positions. This test calls the store directly, without
    // the page.
    for (const char* path : {"/z", "/m", "/a"}) picks.Add(path);
    CStringArray kept;
    kept.Add("/k");
    store->addFolders(kept);
    store->addFolders(picks);
    store->removeFolders(picks);
    EXPECT_EQ(folderFile(), (std::vector<CString>{"/k"}));
}

TEST_F(GeneralPageTest, TheDataFolderMustHoldSkinsAndCancelGoesBack) {
    const CString before = store->m_dbLocation;
    const CString good = path("good");
    std::filesystem::create_directories((good + "/skins/JVClassic").str());
    TempDir::write(good + "/skins/JVClassic/SkinDef.jvsd", "BorderWidth: 5\n");
    // The first answer holds no skins, so the page must ask again with another prompt; the second
    // is accepted.
    chooser.answers = {{IDOK, {path("empty")}}, {IDOK, {good}}};
    // Emptied here so that the comparison below sees the callbacks of this edit alone, and exactly
    // one of them.
    CallbackLog::reset();
    page->editDataLocation();
    ASSERT_EQ(chooser.showings.size(), 2u);
    EXPECT_EQ(chooser.showings[1].prompt, "You must select a folder with Jukovant skins.");
    EXPECT_EQ(page->locationLabel()->text().toStdString(), good.str());
    EXPECT_EQ(CallbackLog::calls, "setDbLocation " + good.str() + ";");

    page->onCancel();
    EXPECT_EQ(page->locationLabel()->text().toStdString(), before.str());
    // The new location had already been passed on, so Cancel must restore the stored path as well
    // as the label.
    EXPECT_EQ(regString("DbLocation"), before);
}

TEST_F(GeneralPageTest, AnUnwritableDataFolderIsShownWithItsReason) {
    // isHidden() is used because the window is never shown: isVisible() would be false for every
    // control here, whatever the page had done.
    EXPECT_TRUE(page->locationProblem()->isHidden());
    store->m_dbLocation = path("missing/folder");
    page->valuesToControls();
    EXPECT_FALSE(page->locationProblem()->isHidden());
    EXPECT_TRUE(page->locationProblem()->text().contains("does not exist"));
    // No one, root included, can make a file in /proc.
    store->m_dbLocation = "/proc";
    // This folder does exist, so the page has to give the other reason.
    page->valuesToControls();
    EXPECT_TRUE(page->locationProblem()->text().contains("cannot be written"));
}

TEST_F(GeneralPageTest, GarbageInTheRegistryShowsAsDefaults) {
    // The page lets go of the old window before the next line deletes it.
    page->windowDestroyed();
    host = std::make_unique<QWidget>();
    setString("HideGenre", "not a number");
    setString("ReplayGain", std::string(5000, 'x').c_str());
    setDword("ReplayGainMultiplier", 7);
    setString("RunAtStartup", "");
    {
        // The inner scope ends the key's life before the new store reads the same settings. Three
        // bytes of binary data are neither the type nor the size of a number setting.
        RegistryKey key(HKEY_LOCAL_MACHINE, kSettingsKey, FALSE);
        const BYTE junk[3] = {1, 2, 3};
        key.writeBinary("AlbumSort", junk, 3);
        key.writeBinary("Logging", junk, 3);
    }
    store = std::make_unique<CConfigFiles>(&callbacks);
    // No chooser factory is needed, as this test never asks for a folder.
    page = std::make_unique<CConfigFilesPage>(*store, nullptr);
    page->createWindow(host.get());
    EXPECT_FALSE(page->hideGenreBox()->isChecked());
    EXPECT_FALSE(page->replayGainBox()->isChecked());
    // The stored 7 is a number where text is expected, so it is ignored and not shown as a
    // multiplier.
    EXPECT_EQ(page->multiplierEdit()->text(), "2.0");
    EXPECT_FALSE(page->runAtStartupBox()->isChecked());
    EXPECT_TRUE(page->dateButton()->isChecked());
    EXPECT_TRUE(page->loggingBox()->isChecked());
}

TEST_F(GeneralPageTest, ResumePlayingIsStoredReadBackAndTakenBackByCancel) {
    QCheckBox* box = page->resumePlayingBox();
    EXPECT_EQ(box->text(), "Resume playing at start");
    EXPECT_FALSE(box->isChecked()) << "off by default";
    box->click();
    EXPECT_GT(modifiedCount, 0);
    EXPECT_TRUE(page->onApply());
    EXPECT_EQ(regDword("ResumePlaying"), 1u);

    // A later run reads it back; a change taken back by Cancel leaves the stored value.
    page->windowDestroyed();
    host = std::make_unique<QWidget>();
    store = std::make_unique<CConfigFiles>(&callbacks);
    // The new page gets no modified hook, so modifiedCount stands still from here on and the
    // clicks below must work without one.
    page = std::make_unique<CConfigFilesPage>(*store, nullptr);
    page->createWindow(host.get());
    EXPECT_EQ(store->m_resumePlaying, 1);
    EXPECT_TRUE(page->resumePlayingBox()->isChecked());
    page->resumePlayingBox()->click();
    // A click changes the store at once, while the registry keeps its 1 until onApply(). Cancel
    // therefore has both the store and the check box to put back.
    EXPECT_EQ(store->m_resumePlaying, 0);
    page->onCancel();
    EXPECT_TRUE(page->resumePlayingBox()->isChecked());
    EXPECT_EQ(regDword("ResumePlaying"), 1u);
    page->resumePlayingBox()->click();
    EXPECT_TRUE(page->onApply());
    EXPECT_EQ(regDword("ResumePlaying"), 0u);
}

// Tab walks the switches column by column and reaches the resume switch below them last.
TEST_F(GeneralPageTest, TabWalksTheSwitchesAndReachesResumeLast) {
    // Both rounds use the same page, so the second starts with the resume switch as the first left
    // it.
    for (const bool replayGain : {false, true}) {
        if (replayGain)
            page->replayGainBox()->click();  // the multiplier is reachable only then
        host->show();
        host->activateWindow();
        // Keyboard focus is given only in an active window; without this wait focusWidget() could
        // still be null.
        ASSERT_TRUE(QTest::qWaitForWindowActive(host.get()));
        page->hideGenreBox()->setFocus(Qt::TabFocusReason);
        std::vector<QWidget*> order{QApplication::focusWidget()};
        // Six presses are enough for the longest walk, seven stops with the multiplier among them.
        // The limit ends the loop if Tab never reaches the resume switch.
        for (int step = 0; step < 6 && order.back() != page->resumePlayingBox(); ++step) {
            QTest::keyClick(order.back(), Qt::Key_Tab);
            order.push_back(QApplication::focusWidget());
        }
        std::vector<QWidget*> expected{page->hideGenreBox(), page->runAtStartupBox(),
                                       page->commentsBox(), page->loggingBox(),
                                       page->replayGainBox()};
        if (replayGain)
            expected.push_back(page->multiplierEdit());
        expected.push_back(page->resumePlayingBox());
        EXPECT_EQ(order, expected) << replayGain;
        QTest::keyClick(page->resumePlayingBox(), Qt::Key_Space);
        // The first round (replayGain false) turns the switch on, the second (true) turns it off
        // again, so its state is the opposite of replayGain both times.
        EXPECT_TRUE(page->resumePlayingBox()->isChecked() != replayGain) << "Space toggles it";
    }
}

}  // namespace
