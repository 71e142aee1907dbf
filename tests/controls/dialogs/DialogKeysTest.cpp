// Every dialog from the keyboard alone, shown modally as the program shows it: Tab walks the
// controls in reading order with a visible frame on the focused one, Esc cancels, Enter
// presses the default button and Space toggles a check box.
#include <gtest/gtest.h>

#include <QCheckBox>
#include <QCompleter>
#include <QDialog>
#include <QFileSystemModel>
#include <QLineEdit>
#include <QPushButton>
#include <QTabBar>
#include <QTreeWidget>
#include <filesystem>
#include <functional>
#include <string>
#include <vector>

#include "controls/dialogs/CAboutDlg.h"
#include "controls/dialogs/CExportDlg.h"
#include "controls/dialogs/CFolderChooserDlg.h"
#include "controls/dialogs/CGetTextFieldDlg.h"
#include "controls/dialogs/CMessageDlg.h"
#include "controls/dialogs/CTagEditDlg.h"
#include "controls/dialogs/CTagViewDlg.h"
#include "controls/dialogs/DriveCache.h"
#include "controls/settings/CConfigDisplayPage.h"
#include "controls/settings/CConfigFilesPage.h"
#include "controls/settings/CConfigSheet.h"
#include "controls/widgets/CTreeCtrlEx.h"
#include "controls/window/WinMapping.h"
#include "platform/CStringList.h"
#include "tests/controls/DialogWorld.h"
#include "tests/controls/KeyWalk.h"
#include "tests/controls/ModalDriver.h"

namespace {

using namespace keywalk;

// One dialog as the program runs it: run() shows it modally with act called on it once it is
// up, and gives the code it ended with (1 for OK, whatever the dialog's own answer type).
struct DialogCase {
    const char* name;
    size_t stops;  // at least this many controls take the focus
    std::function<int(std::function<void(QDialog&)>)> run;
    const char* typed = "";  // typed into the first field before Enter, so that OK has work
};

class DialogKeysTest : public DialogWorld {
protected:
    DialogKeysTest() {
        for (const char* g : {"Rock", "Jazz", "Pop"}) genres_.Add(g);
        std::filesystem::create_directories((root_.path() + "/music/Alpha/Deep").str());
        std::filesystem::create_directories((root_.path() + "/music/Beta").str());
        DriveCache::write(DriveCache::path(dataDir()),
                          {DriveCache::makeDrive(root_.path() + "/music", "Music")});
        CConfigDisplayPage::testFaces = {"Arial", "Serif", "Mono"};
    }
    ~DialogKeysTest() override { CConfigDisplayPage::testFaces.clear(); }

    template <typename T>
    static int modal(T& dialog, std::function<void(QDialog&)> act, std::function<int()> run) {
        whenModal<QDialog>([act](QDialog& shown) {
            showActive(shown);
            act(shown);
            // A dialog the act left open is cancelled, so that a failed check ends the test.
            if (shown.isVisible())
                shown.reject();
        });
        (void)dialog;
        return run();
    }

    std::vector<DialogCase> cases() {
        SongPtr tagged = song({"Rock", "Band", "Live", "Song", "", "", "1999", ""});
        return {
            {"about", 2,
             [](auto act) {
                 CAboutDlg d;
                 return modal(d, act, [&] { return d.exec(); });
             }},
            {"export", 8,
             [](auto act) {
                 CExportDlg d;
                 return modal(d, act, [&] { return d.DoModal() == IDOK ? 1 : 0; });
             }},
            {"folder chooser", 5,
             [this](auto act) {
                 CFolderChooserDlg d(nullptr, root_.path() + "/music/Alpha", dataDir());
                 return modal(d, act, [&] { return d.DoModal() == IDOK ? 1 : 0; });
             }},
            {"text field", 3,
             [](auto act) {
                 CGetTextFieldDlg d;
                 CString value = "Mix";
                 return modal(d, act, [&] { return d.askText("Name", value) == IDOK ? 1 : 0; });
             }},
            {"message", 2,
             [](auto act) {
                 MessageBoxRequest box;
                 box.title = "Jukovant Question";
                 box.text = "Go on?";
                 box.showCancel = TRUE;
                 CMessageDlg d(box);
                 return modal(d, act, [&] { return d.DoModal(); });
             }},
            {"tag edit", 8,
             [this, tagged](auto act) {
                 CTagEditDlg d(&genres_, tagged, 4);
                 return modal(d, act, [&] { return d.DoModal() == IDOK ? 1 : 0; });
             },
             "x"},
            {"tag view", 2,
             [tagged](auto act) {
                 CTagViewDlg d(tagged);
                 return modal(d, act, [&] { return d.DoModal() == IDOK ? 1 : 0; });
             }},
            {"settings sheet", 10,
             [this](auto act) {
                 CConfigFilesPage general(*settings_->filesPage());
                 CConfigDisplayPage display(*settings_->displayPage());
                 CConfigSheet d(*settings_, {&general, &display});
                 return modal(d, act, [&] { return d.exec(); });
             }},
        };
    }

    CStringArray genres_;
};

TEST_F(DialogKeysTest, TabWalksEveryDialogInReadingOrderWithTheFocusFramedAndEscCancels) {
    for (const DialogCase& c : cases()) {
        SCOPED_TRACE(c.name);
        bool reached = false;
        const int code = c.run([&](QDialog& dialog) {
            expectReadingOrder(dialog, c.stops);
            // Wherever the focus stands, the frame shows it.
            for (int i = 0; i < 3; ++i) {
                QWidget* focused = dialog.focusWidget();
                ASSERT_NE(focused, nullptr);
                QWidget* control = stopOf(focused, KeyboardDialog::readingOrder(&dialog));
                EXPECT_TRUE(framed(dialog, control)) << describe(control, dialog);
                press(dialog, Qt::Key_Tab);
            }
            press(dialog, Qt::Key_Escape);
            reached = !dialog.isVisible();
        });
        EXPECT_TRUE(reached) << "Esc closed the dialog";
        EXPECT_NE(code, 1) << "Esc cancels";
    }
}

TEST_F(DialogKeysTest, EnterPressesTheDefaultButtonFromAFieldOrAList) {
    // Enter where the focus first lands when the dialog opens, or in the first text field.
    for (const DialogCase& c : cases()) {
        SCOPED_TRACE(c.name);
        const int code = c.run([&](QDialog& dialog) {
            for (QLineEdit* field : dialog.findChildren<QLineEdit*>()) {
                if (field->isVisible() && field->isEnabled() && !field->isReadOnly()) {
                    field->setFocus(Qt::TabFocusReason);
                    QTest::keyClicks(field, c.typed);
                    break;
                }
            }
            press(dialog, Qt::Key_Return);
        });
        EXPECT_EQ(code, 1) << "Enter is OK";
    }
}

TEST_F(DialogKeysTest, TheFolderChooserPicksAFolderFromTheKeyboard) {
    CFolderChooserDlg chooser(nullptr, root_.path() + "/music/Alpha", dataDir());
    whenModal<CFolderChooserDlg>([](CFolderChooserDlg& shown) {
        showActive(shown);
        shown.tree()->setFocus(Qt::TabFocusReason);
        // Alpha is picked; Right opens it, Down goes to Deep, Enter takes it.
        press(shown, Qt::Key_Right);
        press(shown, Qt::Key_Down);
        press(shown, Qt::Key_Return);
    });
    ASSERT_EQ(chooser.DoModal(), IDOK);
    CStringList picked;
    chooser.getSelection(picked);
    ASSERT_EQ(picked.GetCount(), 1);
    EXPECT_EQ(picked.GetHead(), root_.path() + "/music/Alpha/Deep");
}

// A folder typed into the chooser's field, with the field's completion list open: the first
// Enter (which the list takes) goes to the folder, the second takes it.
TEST_F(DialogKeysTest, TheFolderChooserTakesATypedFolderWithTwoEnters) {
    CFolderChooserDlg chooser(nullptr, root_.path() + "/music/Beta", dataDir());
    const CString alpha = root_.path() + "/music/Alpha";
    bool listShown = false, wentThere = false, stillOpen = false;
    whenModal<CFolderChooserDlg>([&](CFolderChooserDlg& shown) {
        showActive(shown);
        shown.pathField()->setFocus(Qt::TabFocusReason);
        shown.pathField()->clear();
        // The field completes from the disk through a model that reads each folder on a
        // thread of its own: the music folder is read before the name is typed.
        auto* disk = qobject_cast<QFileSystemModel*>(shown.pathField()->completer()->model());
        ASSERT_NE(disk, nullptr);
        const QModelIndex music = disk->index(toQString(root_.path() + "/music"));
        disk->fetchMore(music);
        ASSERT_TRUE(QTest::qWaitFor([&] { return disk->rowCount(music) == 2; }, 20000));
        QTest::keyClicks(shown.pathField(), toQString(alpha));
        listShown =
            QTest::qWaitFor([] { return QApplication::activePopupWidget() != nullptr; }, 20000);
        // Each Enter goes where a real key goes: to the open list, else to the focus.
        const auto enter = [&shown] {
            QWidget* popup = QApplication::activePopupWidget();
            QTest::keyClick(popup ? popup : shown.focusWidget(), Qt::Key_Return);
            QApplication::processEvents();
        };
        enter();
        const auto picked = shown.tree()->selectedInOrder();
        wentThere = picked.size() == 1 && CFolderChooserDlg::itemPath(picked[0]) == alpha;
        stillOpen = shown.isVisible();
        enter();
        // A failed check leaves nothing open behind it.
        if (QWidget* popup = QApplication::activePopupWidget())
            popup->close();
        if (shown.isVisible())
            shown.reject();
    });
    ASSERT_EQ(chooser.DoModal(), IDOK);
    EXPECT_TRUE(listShown) << "the completion list never opened";
    EXPECT_TRUE(wentThere) << "the first Enter did not go to the typed folder";
    EXPECT_TRUE(stillOpen) << "the first Enter took the folder without showing it";
    CStringList picked;
    chooser.getSelection(picked);
    ASSERT_EQ(picked.GetCount(), 1);
    EXPECT_EQ(picked.GetHead(), alpha);
}

TEST_F(DialogKeysTest, SpaceTogglesACheckBoxAndTheSheetsPagesTurnFromTheKeyboard) {
    CConfigFilesPage general(*settings_->filesPage());
    CConfigDisplayPage display(*settings_->displayPage());
    CConfigSheet sheet(*settings_, {&general, &display});
    const int hideGenre = settings_->getHideGenre();
    std::vector<int> pages;
    whenModal<CConfigSheet>([&](CConfigSheet& shown) {
        showActive(shown);
        auto* box = shown.findChild<QCheckBox*>();
        ASSERT_NE(box, nullptr);
        ASSERT_EQ(box->text(), "Hide Genre");
        box->setFocus(Qt::TabFocusReason);
        press(shown, Qt::Key_Space);
        // Ctrl+Tab and Ctrl+PgDn forwards, round the end; Ctrl+Shift+Tab and Ctrl+PgUp back.
        const std::pair<int, Qt::KeyboardModifiers> turns[] = {
            {Qt::Key_Tab, Qt::ControlModifier},
            {Qt::Key_PageDown, Qt::ControlModifier},
            {Qt::Key_Backtab, Qt::ControlModifier | Qt::ShiftModifier},
            {Qt::Key_PageUp, Qt::ControlModifier}};
        for (const auto& [key, modifiers] : turns) {
            press(shown, key, modifiers);
            pages.push_back(shown.tabBar()->currentIndex());
            EXPECT_TRUE(shown.focusWidget() && shown.focusWidget()->isVisible());
        }
        // On the tabs, the arrows turn the pages.
        shown.tabBar()->setFocus(Qt::TabFocusReason);
        press(shown, Qt::Key_Right);
        pages.push_back(shown.tabBar()->currentIndex());
        // The display page's controls join the walk.
        expectReadingOrder(shown, 20);
        shown.tabBar()->setFocus(Qt::TabFocusReason);
        press(shown, Qt::Key_Left);
        pages.push_back(shown.tabBar()->currentIndex());
        press(shown, Qt::Key_Return);
    });
    EXPECT_EQ(sheet.exec(), QDialog::Accepted);
    EXPECT_EQ(pages, (std::vector<int>{1, 0, 1, 0, 1, 0}));
    EXPECT_EQ(settings_->getHideGenre(), hideGenre ? 0 : 1) << "Space toggled, Enter kept it";
}

}  // namespace
