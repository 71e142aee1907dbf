// The remote's keys in the player's dialogs: which dialog the keys the router does not carry
// go to (none of the router's own boxes, not the main window's own loop), and the settings
// sheet as the player makes it, every control of which the remote's Down reaches.
#include <gtest/gtest.h>

#include <QAbstractButton>
#include <QApplication>
#include <QCheckBox>
#include <QComboBox>
#include <QDialog>
#include <QListWidget>
#include <QTabBar>
#include <QVBoxLayout>
#include <functional>
#include <set>
#include <string>
#include <vector>

#include "controls/dialogs/CMessageDlg.h"
#include "controls/settings/CConfigDisplayPage.h"
#include "controls/settings/CConfigSheet.h"
#include "controls/window/DialogRemote.h"
#include "controls/window/NavRouter.h"
#include "player/commands/MainCommands.h"
#include "player/commands/RemoteGate.h"
#include "player/mainwindow/SettingsSheet.h"
#include "remote/RemoteReceiver.h"
#include "tests/controls/DialogWorld.h"
#include "tests/controls/KeyWalk.h"
#include "tests/controls/ModalDriver.h"

namespace {

TEST(DialogRemote, LeavesTransportKeysAndTheRoutersOwnBoxesToTheCaller) {
    NavRouter router;
    // No dialog open: nothing to drive.
    EXPECT_EQ(RemoteGate::undrivenDialog(router, nullptr), nullptr);

    QDialog dialog;
    auto* layout = new QVBoxLayout(&dialog);
    auto* first = new QCheckBox("First", &dialog);
    auto* second = new QCheckBox("Second", &dialog);
    layout->addWidget(first);
    layout->addWidget(second);
    QWidget* found = nullptr;
    QWidget* underOwnLoop = &dialog;
    bool transport = true, moved = false;
    whenModal<QDialog>([&](QDialog& shown) {
        first->setFocus();
        found = RemoteGate::undrivenDialog(router, nullptr);
        // The window that runs its own modal loop is no dialog over it.
        underOwnLoop = RemoteGate::undrivenDialog(router, &shown);
        transport = navKey(MainCommand::kPlay).has_value();
        DialogRemote::drive(found, *navKey(MainCommand::kNavDown));
        QApplication::processEvents();
        moved = shown.focusWidget() == second;
        shown.reject();
    });
    dialog.exec();
    EXPECT_EQ(found, &dialog);
    EXPECT_EQ(underOwnLoop, nullptr);
    EXPECT_FALSE(transport);
    EXPECT_TRUE(moved);

    // A message box the router drives is the router's.
    MessageBoxRequest box;
    box.title = "Jukovant";
    box.text = "Hello";
    CMessageDlg message(box);
    router.setMessageBox(&message);
    QWidget* forBox = &message;
    whenModal<CMessageDlg>([&](CMessageDlg& shown) {
        forBox = RemoteGate::undrivenDialog(router, nullptr);
        shown.reject();
    });
    message.DoModal();
    EXPECT_EQ(forBox, nullptr);
}

// Every control of every page of the settings sheet, General, Display and Remote, is reached
// by Tab and by the remote's Down, round from the tabs back to them, and walking past them
// changes nothing (a combo box of fonts is passed, not walked through).
class SettingsWalkTest : public DialogWorld {
protected:
    SettingsWalkTest() {
        CConfigDisplayPage::testFaces = {"Arial", "Serif", "Mono"};
        RemoteReceiver::deleteReceiver();
        RemoteReceiver::setType(RemoteReceiver::kTypeNone);
    }
    ~SettingsWalkTest() override {
        CConfigDisplayPage::testFaces.clear();
        RemoteReceiver::deleteReceiver();
    }
};

// What the sheet's choosers hold: each combo box's entry, list's row and box's check.
std::vector<std::string> values(QWidget& sheet) {
    std::vector<std::string> out;
    for (QComboBox* combo : sheet.findChildren<QComboBox*>())
        out.push_back(combo->currentText().toStdString());
    for (QListWidget* list : sheet.findChildren<QListWidget*>())
        out.push_back(std::to_string(list->currentRow()));
    for (QAbstractButton* box : sheet.findChildren<QAbstractButton*>())
        out.push_back(box->isChecked() ? "on" : "off");
    return out;
}

TEST_F(SettingsWalkTest, TabAndTheRemotesDownReachEveryControlOfEveryPage) {
    SettingsSheet settings(*settings_, nullptr);
    std::vector<std::string> pages;
    whenModal<CConfigSheet>([&](CConfigSheet& shown) {
        keywalk::showActive(shown);
        for (int page = 0; page < shown.pageCount(); ++page) {
            ASSERT_TRUE(shown.showPage(page));
            QApplication::processEvents();
            pages.push_back(shown.tabBar()->tabText(page).toStdString());
            SCOPED_TRACE(pages.back());
            std::vector<QWidget*> stops = keywalk::enabledStops(shown);
            ASSERT_GT(stops.size(), 5u) << "the page's controls are stops";
            const auto walk = [&](const std::function<void()>& step) {
                std::set<QWidget*> reached;
                shown.tabBar()->setFocus(Qt::TabFocusReason);
                for (size_t i = 0; i < 4 * stops.size(); ++i) {
                    step();
                    QApplication::sendPostedEvents();
                    QApplication::processEvents();
                    QWidget* focused = keywalk::stopOf(shown.focusWidget(), stops);
                    if (focused == shown.tabBar())
                        break;
                    reached.insert(focused);
                }
                for (QWidget* stop : stops) {
                    if (stop != shown.tabBar()) {
                        EXPECT_TRUE(reached.count(stop)) << keywalk::describe(stop, shown);
                    }
                }
            };
            const std::vector<std::string> before = values(shown);
            {
                SCOPED_TRACE("Tab");
                walk([&] { keywalk::press(shown, Qt::Key_Tab); });
            }
            {
                SCOPED_TRACE("the remote's Down");
                walk([&] { DialogRemote::drive(&shown, NavKey::kDown); });
            }
            EXPECT_EQ(values(shown), before) << "the walk changed a setting";
        }
        shown.pressCancel();
    });
    settings.run();
    EXPECT_EQ(pages, (std::vector<std::string>{"General", "Display", "Remote"}));
}

}  // namespace
