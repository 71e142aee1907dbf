/*
 * Runs the folder chooser against a small real folder tree on disk, together with the drive list
 * cache that supplies its top-level rows. The fixture writes a cache that names the temporary tree
 * as the one drive, so a dialog given that data folder starts there. Some tests call prepare() and
 * look at the tree without a modal loop; others set a whenModal handler first and then call
 * DoModal, which the handler has to end. The cache tests hand bytes, a FIFO and planted links
 * straight to DriveCache and check what is read, refused or rewritten.
 */
#include "controls/dialogs/CFolderChooserDlg.h"

#include <gtest/gtest.h>

#include <QLineEdit>
#include <QTest>
#include <QTreeWidgetItem>
#include <filesystem>

#include "controls/dialogs/DriveCache.h"
#include "controls/widgets/CTreeCtrlEx.h"
#include "controls/window/WinMapping.h"
#include "platform/CStringList.h"
#include "tests/controls/ModalDriver.h"
#include "tests/support/FifoGuard.h"
#include "tests/support/LogCapture.h"
#include "tests/support/PlantedLinks.h"
#include "tests/support/TempDir.h"

namespace {

class ChooserTest : public ::testing::Test {
protected:
    // The names mix upper and lower case, a leading dot and parentheses, so that the order shown
    // can be told from plain byte order, in which Zed would come before alpha. only-files and
    // empty have no subfolder, which matters for the expand indicators.
    ChooserTest() {
        for (const char* folder : {"music/Zed", "music/alpha", "music/.hidden", "music/Beta/deep",
                                   "music/(1999) Live", "only-files", "empty"})
            std::filesystem::create_directories((tree.path() + "/" + folder).str());
        // The folders have to exist before this loop; create_directories made music itself as the
        // parent of music/Zed.
        for (const char* file :
             {"music/b.mp3", "music/A.flac", "music/.secret", "only-files/x.ogg"})
            TempDir::write(tree.path() + "/" + file, "x");
        // The test tree is the one drive, so that the tests never walk the machine's disks.
        DriveCache::write(DriveCache::path(data.path()),
                          {DriveCache::makeDrive(tree.path(), "Test")});
    }

    static QStringList texts(QTreeWidgetItem* item) {
        QStringList out;
        for (int i = 0; i < item->childCount(); ++i) out << item->child(i)->text(0);
        return out;
    }
    // Looks at direct children that are already in the tree and returns the first match, or
    // nullptr. A folder that was not opened yet has no children here, so expand the parent before
    // asking.
    static QTreeWidgetItem* child(QTreeWidgetItem* item, const char* text) {
        for (int i = 0; i < item->childCount(); ++i) {
            if (item->child(i)->text(0) == text)
                return item->child(i);
        }
        return nullptr;
    }

    // Two separate folders, so that the cache file written into data does not turn up as a row in
    // the tree under test.
    TempDir tree;
    TempDir data;
};

TEST_F(ChooserTest, OpensDownToTheStartFolderWithFoldersFirstAndNoHiddenFiles) {
    CFolderChooserDlg dialog(nullptr, tree.path() + "/music", data.path());
    dialog.prepare();
    QTreeWidget* view = dialog.tree();
    ASSERT_EQ(view->topLevelItemCount(), 1);
    QTreeWidgetItem* drive = view->topLevelItem(0);
    // The label is the root in parentheses, a blank and the drive's name, as makeDrive put them
    // together.
    EXPECT_EQ(drive->text(0).toStdString(), "(" + tree.path().str() + ") Test");
    EXPECT_TRUE(drive->isExpanded());
    QTreeWidgetItem* music = child(drive, "music");
    ASSERT_NE(music, nullptr);
    EXPECT_TRUE(music->isExpanded());
    EXPECT_FALSE(music->isSelected()) << "the start folder is shown, not chosen";
    // Folders come before files and each group is sorted without regard to case: alpha, Beta, Zed,
    // then A.flac, b.mp3. The dot hides files but not folders, so .hidden is listed and .secret is
    // not.
    EXPECT_EQ(texts(music),
              QStringList({"(1999) Live", ".hidden", "alpha", "Beta", "Zed", "A.flac", "b.mp3"}));
    // This folder name begins like a drive label, with a part in parentheses. The path must keep
    // it whole, while the drive above it adds its root and not its label.
    EXPECT_EQ(CFolderChooserDlg::itemPath(child(music, "(1999) Live")),
              tree.path() + "/music/(1999) Live");
}

TEST_F(ChooserTest, FoldersAreReadWhenFirstOpenedAndFilesOnlyWhenAsked) {
    CFolderChooserDlg dialog(nullptr, "", data.path());
    dialog.setShowFiles(FALSE);
    dialog.prepare();
    QTreeWidgetItem* drive = dialog.tree()->topLevelItem(0);
    EXPECT_EQ(drive->childCount(), 0) << "nothing is read before the drive is opened";
    drive->setExpanded(true);
    EXPECT_EQ(texts(drive), QStringList({"empty", "music", "only-files"}));
    // With files off, x.ogg does not count and only-files has nothing to open. music has
    // subfolders and keeps its indicator although it was not read itself.
    EXPECT_EQ(child(drive, "only-files")->childIndicatorPolicy(),
              QTreeWidgetItem::DontShowIndicator);
    EXPECT_EQ(child(drive, "music")->childIndicatorPolicy(), QTreeWidgetItem::ShowIndicator);

    // Read once: a folder made later shows after Refresh.
    std::filesystem::create_directories((tree.path() + "/later").str());
    // Closing and opening again repeats the expansion, but the drive was already read, so the list
    // stays as it was.
    drive->setExpanded(false);
    drive->setExpanded(true);
    EXPECT_EQ(child(drive, "later"), nullptr);

    // setShowFiles is not called here, so this is the default: files are shown, and x.ogg alone is
    // enough to give only-files its indicator.
    CFolderChooserDlg withFiles(nullptr, "", data.path());
    withFiles.prepare();
    QTreeWidgetItem* top = withFiles.tree()->topLevelItem(0);
    top->setExpanded(true);
    EXPECT_EQ(child(top, "only-files")->childIndicatorPolicy(), QTreeWidgetItem::ShowIndicator);
}

TEST_F(ChooserTest, OkReturnsTheShownPicksInTreeOrderAndCancelNothing) {
    CFolderChooserDlg dialog(nullptr, tree.path() + "/music", data.path());
    // The handler must be in place before DoModal, which does not return until the dialog has
    // ended.
    whenModal<CFolderChooserDlg>([this](CFolderChooserDlg& shown) {
        QTreeWidgetItem* music = child(shown.tree()->topLevelItem(0), "music");
        // Zed is clicked first and alpha added with Ctrl, the reverse of their order in the tree.
        // Getting alpha at the head and Zed at the tail shows that the picks follow the tree and
        // not the clicks.
        shown.tree()->clickSelect(child(music, "Zed"), Qt::NoModifier);
        shown.tree()->clickSelect(child(music, "alpha"), Qt::ControlModifier);
        shown.accept();
    });
    ASSERT_EQ(dialog.DoModal(), IDOK);
    CStringList picks;
    dialog.getSelection(picks);
    ASSERT_EQ(picks.GetCount(), 2);
    EXPECT_EQ(picks.GetHead(), tree.path() + "/music/alpha");
    EXPECT_EQ(picks.GetTail(), tree.path() + "/music/Zed");

    // The same dialog runs again, and picks still holds the two paths from the first run. It must
    // come back empty, so getSelection replaces the list and a cancelled run leaves nothing to
    // return.
    whenModal<CFolderChooserDlg>([](CFolderChooserDlg& shown) { shown.reject(); });
    EXPECT_EQ(dialog.DoModal(), IDCANCEL);
    dialog.getSelection(picks);
    EXPECT_TRUE(picks.IsEmpty());
    EXPECT_GE(dialog.minimumWidth(), CFolderChooserDlg::kMinimumSize);
    EXPECT_GE(dialog.minimumHeight(), CFolderChooserDlg::kMinimumSize);
}

TEST_F(ChooserTest, AFolderThatVanishedShowsNoChildren) {
    CFolderChooserDlg dialog(nullptr, "", data.path());
    dialog.prepare();
    QTreeWidgetItem* drive = dialog.tree()->topLevelItem(0);
    drive->setExpanded(true);
    QTreeWidgetItem* gone = child(drive, "music");
    // The folder goes after its row was made but before it was read. Its row still has the
    // indicator from the drive's listing, and the failed read on opening must take that away.
    std::filesystem::remove_all((tree.path() + "/music").str());
    gone->setExpanded(true);
    EXPECT_EQ(gone->childCount(), 0);
    EXPECT_EQ(gone->childIndicatorPolicy(), QTreeWidgetItem::DontShowIndicator);
}

// The form is a two-byte count, low byte first, then for each drive a length byte and the text
// "root,(root) name". "/,(/) System" has 12 characters, hence 0x0c; the second entry has 24, hence
// 0x18. Its root contains a comma itself, so decoding cannot simply split at the first comma.
TEST(DriveCacheTest, BytesAreTheArchiveFormOfTheEntries) {
    const std::vector<DriveCache::Drive> drives = {DriveCache::makeDrive("/", "System"),
                                                   DriveCache::makeDrive("/media/a,b", "")};
    const std::string bytes = DriveCache::encode(drives);
    // The length 2 is given because the second byte is zero and would otherwise end the string.
    const std::string expected =
        std::string("\x02\x00", 2) + "\x0c" + "/,(/) System" + "\x18" + "/media/a,b,(/media/a,b) ";
    EXPECT_EQ(bytes, expected);
    std::vector<DriveCache::Drive> back;
    CString error;
    ASSERT_TRUE(DriveCache::decode(bytes, back, error)) << error.str();
    EXPECT_EQ(back, drives);
}

TEST(DriveCacheTest, ADamagedCacheIsNeverTrusted) {
    const std::string good = DriveCache::encode({DriveCache::makeDrive("/", "x")});
    // The lengths in the made-up entries are right, 3 for "abc" and 9 for "/x,(/y) z", so that
    // these are refused for their content alone. The text is appended separately because "\x03abc"
    // in one literal would be read as a single hex escape.
    const std::string damaged[] = {
        "",                                            // empty file
        good.substr(0, good.size() - 1),               // cut short
        good + "junk",                                 // bytes after the last entry
        std::string("\x01\x00\x03", 3) + "abc",        // not a drive entry
        std::string("\x01\x00\x09", 3) + "/x,(/y) z",  // roots that disagree
        std::string("\x00\x00", 2),                    // no drives at all
    };
    for (const std::string& bytes : damaged) {
        // The list goes in with one entry, so the size check below shows that a failed decode does
        // not empty or extend the caller's list.
        std::vector<DriveCache::Drive> drives = {DriveCache::makeDrive("/kept", "")};
        CString error;
        EXPECT_FALSE(DriveCache::decode(bytes, drives, error)) << bytes;
        EXPECT_EQ(drives.size(), 1u);
        EXPECT_FALSE(error.IsEmpty());
    }

    // The same damage seen from the dialog: it drops the cache, lists the machine's own drives,
    // with "/" first, and writes a new cache that can be read. This test has no fixture, so no
    // drive is planted for it.
    TempDir data;
    TempDir::write(DriveCache::path(data.path()), good + "junk");
    CFolderChooserDlg dialog(nullptr, "", data.path());
    dialog.prepare();
    ASSERT_GT(dialog.tree()->topLevelItemCount(), 0);
    EXPECT_EQ(CFolderChooserDlg::itemPath(dialog.tree()->topLevelItem(0)), "/");
    std::vector<DriveCache::Drive> rewritten;
    EXPECT_TRUE(DriveCache::read(DriveCache::path(data.path()), rewritten))
        << "rescanned and written";
}

// A FIFO where the cache belongs is refused at once, with the reason in the log, instead of
// waited on for a writer.
TEST(DriveCacheTest, AFifoInPlaceOfTheCacheIsRefusedWithoutWaiting) {
    testsupport::LogCapture log;
    TempDir data;
    const CString path = DriveCache::path(data.path());
    FifoGuard guard(path.str());
    ASSERT_TRUE(guard.made());
    std::vector<DriveCache::Drive> drives;
    EXPECT_FALSE(DriveCache::read(path, drives));
    // A false result alone would not tell a refusal at once from a read that hung and was then let
    // go, so the guard is asked as well.
    EXPECT_FALSE(guard.rescued()) << "the read waited on the FIFO";
    EXPECT_TRUE(log.has("Cannot read the drive list " + path.str() + ": open " + path.str() +
                        ": not a regular file"))
        << log.text();
}

// The cache lives in the data folder, which other users may write to: a link planted at its
// name is set aside and the list written to a private file of the program's own.
TEST(DriveCacheTest, ALinkAtTheCacheIsSetAsideAndItsTargetKept) {
    testsupport::LogCapture log;
    TempDir data;
    const testsupport::PlantedLinks links(data.file("elsewhere"));
    const CString path = DriveCache::path(data.path());
    const std::vector<DriveCache::Drive> drives = {DriveCache::makeDrive("/", "System")};
    // Each kind of link is planted at the same path, where the round before left a regular cache
    // file. Reading the list back shows that the new file is complete and not just that the link
    // is gone.
    for (const testsupport::LinkTarget& target : links.targets()) {
        SCOPED_TRACE(target.kind);
        testsupport::PlantedLinks::plant(path, target);
        EXPECT_TRUE(DriveCache::write(path, drives));
        testsupport::PlantedLinks::expectSetAside(path, target, log.text());
        std::vector<DriveCache::Drive> back;
        EXPECT_TRUE(DriveCache::read(path, back));
        EXPECT_EQ(back, drives);
    }
    // Checked after the last round, so that a write through any one of the links would show.
    links.expectTargetsUntouched();
}

}  // namespace

namespace {

// Walks down by the keyboard alone as a person does: a letter to find a folder, Right to open
// it and Right again into it, Down, Left back up. Only where the walk stands is chosen, never a
// folder passed on the way.
TEST_F(ChooserTest, KeyboardMovesLeaveOnlyTheFolderReached) {
    for (const char* folder : {"bin", "tmp/a", "tmp/cfg/a2", "tmp/cfg/music"})
        std::filesystem::create_directories((tree.path() + "/" + folder).str());
    CFolderChooserDlg dialog(nullptr, "", data.path());
    dialog.prepare();
    dialog.show();  // the tree finds typed names among the rows it has laid out
    CTreeCtrlEx* view = dialog.tree();
    QTreeWidgetItem* drive = view->topLevelItem(0);
    drive->setExpanded(true);
    view->clickSelect(child(drive, "bin"), Qt::NoModifier);
    // Each step is a key and the row that must then be both current and the single one selected.
    // The first Right on tmp opens it and stays; the second enters it at a. From music, which has
    // no children, Left goes up to cfg, and as cfg is still open, the next Right goes straight to
    // a2.
    const struct {
        Qt::Key key;
        const char* reached;
    } walk[] = {{Qt::Key_T, "tmp"},    {Qt::Key_Right, "tmp"},  {Qt::Key_Right, "a"},
                {Qt::Key_Down, "cfg"}, {Qt::Key_Right, "cfg"},  {Qt::Key_Right, "a2"},
                {Qt::Key_Down, "music"}, {Qt::Key_Left, "cfg"}, {Qt::Key_Right, "a2"}};
    for (const auto& step : walk) {
        if (step.key == Qt::Key_T)
            QTest::keyClicks(view, "t");
        else
            QTest::keyClick(view, step.key);
        const std::vector<QTreeWidgetItem*> picked = view->selectedInOrder();
        // Stops the test before picked[0] is read from an empty list.
        ASSERT_EQ(picked.size(), 1u) << "at " << step.reached;
        EXPECT_EQ(picked[0], view->currentItem()) << "at " << step.reached;
        EXPECT_EQ(picked[0]->text(0).toStdString(), step.reached);
    }

    // Ctrl keeps what was picked while the cursor moves on.
    QTest::keyClick(view, Qt::Key_Down, Qt::ControlModifier);
    ASSERT_EQ(view->selectedInOrder().size(), 1u);
    EXPECT_EQ(view->selectedInOrder()[0]->text(0).toStdString(), "a2");
    EXPECT_EQ(view->currentItem()->text(0).toStdString(), "music");
}

// A folder typed or pasted into the path field: Enter shows and picks it, a second Enter
// takes it; a path that is no folder says so and closes nothing.
TEST_F(ChooserTest, ATypedPathIsShownPickedAndTaken) {
    CFolderChooserDlg dialog(nullptr, "", data.path());
    const CString deep = tree.path() + "/music/Beta/deep";
    whenModal<CFolderChooserDlg>([&](CFolderChooserDlg& shown) {
        QLineEdit* field = shown.pathField();
        field->setText(toQString(tree.path() + "/music/nothing-here"));
        QTest::keyClick(field, Qt::Key_Return);
        EXPECT_TRUE(shown.isVisible()) << "a missing folder does not close the chooser";
        EXPECT_TRUE(shown.tree()->selectedInOrder().empty());
        EXPECT_TRUE(shown.promptText().Find("No such folder") >= 0) << shown.promptText().c_str();

        // No start folder was given, so the tree has to open music and Beta by itself to reach
        // deep. The slash at the end must not survive into the picked path, or it would not equal
        // deep below.
        field->setText(toQString(deep + "/"));
        QTest::keyClick(field, Qt::Key_Return);
        ASSERT_TRUE(shown.isVisible()) << "the first Enter only goes there";
        const std::vector<QTreeWidgetItem*> picked = shown.tree()->selectedInOrder();
        ASSERT_EQ(picked.size(), 1u);
        EXPECT_EQ(CFolderChooserDlg::itemPath(picked[0]), deep);
        QTest::keyClick(field, Qt::Key_Return);
    });
    ASSERT_EQ(dialog.DoModal(), IDOK);
    CStringList picks;
    dialog.getSelection(picks);
    ASSERT_EQ(picks.GetCount(), 1);
    EXPECT_EQ(picks.GetHead(), deep);

    // OK with a typed path takes it at once.
    whenModal<CFolderChooserDlg>([&](CFolderChooserDlg& shown) {
        // No Enter this time: accept() itself has to resolve the field. The count of one below
        // also shows that deep, picked in the first run, is not returned along with it.
        shown.pathField()->setText(toQString(tree.path() + "/only-files"));
        shown.accept();
    });
    ASSERT_EQ(dialog.DoModal(), IDOK);
    dialog.getSelection(picks);
    ASSERT_EQ(picks.GetCount(), 1);
    EXPECT_EQ(picks.GetHead(), tree.path() + "/only-files");
}

}  // namespace
