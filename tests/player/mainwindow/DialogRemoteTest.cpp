// The remote's navigation keys in a dialog that the navigation router does not drive, shown
// modally as the program shows it: Up and Down walk the controls (and the rows of a list on
// the way, but not the entries of a combo box, a spin box or a choice list), Left and Right
// act in the focused control, Select presses, toggles or opens it, Exit cancels; an open
// combo box list takes the keys first. Transport keys and the dialogs the router drives are
// left to the caller.
#include "player/commands/DialogRemote.h"

#include <gtest/gtest.h>

#include <QApplication>
#include <QCheckBox>
#include <QComboBox>
#include <QDialog>
#include <QListWidget>
#include <QPushButton>
#include <QSpinBox>
#include <QTabBar>
#include <QTabWidget>
#include <QTest>
#include <QVBoxLayout>
#include <functional>
#include <set>
#include <string>
#include <vector>

#include "controls/dialogs/CMessageDlg.h"
#include "controls/settings/CConfigDisplayPage.h"
#include "controls/settings/CConfigSheet.h"
#include "controls/window/KeyboardDialog.h"
#include "controls/window/NavRouter.h"
#include "controls/window/RemoteChoice.h"
#include "player/mainwindow/SettingsSheet.h"
#include "remote/RemoteReceiver.h"
#include "tests/controls/DialogWorld.h"
#include "tests/controls/KeyWalk.h"
#include "tests/controls/ModalDriver.h"

namespace {

// A page of tabs over a list of three rows, a check box, a combo box, a spin box, a list of
// three rows marked as a choice, and OK and Cancel.
class Sample : public QDialog {
public:
    Sample() {
        KeyboardDialog::attach(this);
        auto* layout = new QVBoxLayout(this);
        tabs = new QTabWidget(this);
        tabs->addTab(new QWidget, "One");
        tabs->addTab(new QWidget, "Two");
        layout->addWidget(tabs);
        list = new QListWidget(this);
        list->addItems({"a", "b", "c"});
        list->setCurrentRow(0);
        layout->addWidget(list);
        check = new QCheckBox("Check", this);
        layout->addWidget(check);
        combo = new QComboBox(this);
        combo->addItems({"x", "y", "z"});
        layout->addWidget(combo);
        spin = new QSpinBox(this);
        spin->setRange(0, 9);
        layout->addWidget(spin);
        choice = new QListWidget(this);
        choice->addItems({"p", "q", "r"});
        choice->setCurrentRow(0);
        RemoteChoice::mark(choice);
        layout->addWidget(choice);
        ok = new QPushButton("OK", this);
        ok->setDefault(true);
        cancel = new QPushButton("Cancel", this);
        cancel->setAutoDefault(false);
        layout->addWidget(ok);
        layout->addWidget(cancel);
        connect(ok, &QPushButton::clicked, this, &QDialog::accept);
        connect(cancel, &QPushButton::clicked, this, &QDialog::reject);
    }
    QTabWidget* tabs;
    QListWidget* list;
    QCheckBox* check;
    QComboBox* combo;
    QSpinBox* spin;
    QListWidget* choice;
    QPushButton* ok;
    QPushButton* cancel;
};

// Sends the commands one at a time, each when the keys before it have been handled.
class RemoteKeys {
public:
    explicit RemoteKeys(NavRouter& router) : router_(router) {}
    bool press(MainCommand command) {
        const bool taken = DialogRemote::drive(command, router_, nullptr);
        QApplication::sendPostedEvents();
        QApplication::processEvents();
        return taken;
    }
    void press(std::initializer_list<MainCommand> commands) {
        for (MainCommand command : commands) press(command);
    }

private:
    NavRouter& router_;
};

std::string focusName(const Sample& dialog) {
    const QWidget* f = dialog.focusWidget();
    if (f == dialog.list)
        return "list:" + std::to_string(dialog.list->currentRow());
    if (f == dialog.check)
        return "check";
    if (f == dialog.combo)
        return "combo:" + dialog.combo->currentText().toStdString();
    if (f && (f == dialog.spin || dialog.spin->isAncestorOf(f)))
        return "spin:" + std::to_string(dialog.spin->value());
    if (f == dialog.choice)
        return "choice:" + std::to_string(dialog.choice->currentRow());
    if (f == dialog.ok)
        return "ok";
    if (f == dialog.cancel)
        return "cancel";
    if (f && dialog.tabs->isAncestorOf(f))
        return "tabs:" + std::to_string(dialog.tabs->currentIndex());
    return "?";
}

using C = MainCommand;

TEST(DialogRemote, UpAndDownWalkTheControlsAndTheRowsOfAListOnTheWay) {
    NavRouter router;
    Sample dialog;
    std::vector<std::string> seen;
    whenModal<QDialog>([&](QDialog& modal) {
        auto& shown = static_cast<Sample&>(modal);
        RemoteKeys keys(router);
        shown.tabs->setFocus(Qt::TabFocusReason);
        seen.push_back(focusName(shown));
        for (C c : {C::kNavDown, C::kNavDown, C::kNavDown, C::kNavDown, C::kNavDown, C::kNavDown,
                    C::kNavDown, C::kNavDown, C::kNavDown, C::kNavUp, C::kNavUp, C::kNavUp,
                    C::kNavUp, C::kNavUp}) {
            EXPECT_TRUE(keys.press(c));
            seen.push_back(focusName(shown));
        }
        shown.reject();
    });
    dialog.exec();
    // The list's rows are walked on the way, and past its last row the focus goes on; the
    // combo box, the spin box and the choice are each one stop that keeps its value.
    EXPECT_EQ(seen, (std::vector<std::string>{"tabs:0", "list:0", "list:1", "list:2", "check",
                                              "combo:x", "spin:0", "choice:0", "ok", "cancel", "ok",
                                              "choice:0", "spin:0", "combo:x", "check"}));
}

TEST(DialogRemote, LeftAndRightChangeWhatUpAndDownPass) {
    NavRouter router;
    Sample dialog;
    std::vector<std::string> seen;
    whenModal<QDialog>([&](QDialog& modal) {
        auto& shown = static_cast<Sample&>(modal);
        RemoteKeys keys(router);
        for (QWidget* control :
             std::initializer_list<QWidget*>{shown.combo, shown.spin, shown.choice}) {
            control->setFocus(Qt::TabFocusReason);
            for (C c : {C::kNavRight, C::kNavRight, C::kNavLeft}) {
                keys.press(c);
                seen.push_back(focusName(shown));
            }
        }
        shown.reject();
    });
    dialog.exec();
    EXPECT_EQ(seen, (std::vector<std::string>{"combo:y", "combo:z", "combo:y", "spin:1", "spin:2",
                                              "spin:1", "choice:1", "choice:2", "choice:1"}));
}

TEST(DialogRemote, LeftRightTurnTheTabsSelectActsOnTheFocusedControlAndExitCancels) {
    struct Case {
        const char* what;
        std::function<void(Sample&)> focus;
        std::vector<MainCommand> commands;
        std::function<bool(Sample&)> expect;
        int result;  // the dialog's result; -1: still open, then cancelled by the test
    };
    const Case cases[] = {
        {"Right and Left on the tabs", [](Sample& d) { d.tabs->setFocus(); },
         {C::kNavRight},
         [](Sample& d) { return d.tabs->currentIndex() == 1; }, -1},
        {"Select toggles the check box", [](Sample& d) { d.check->setFocus(); },
         {C::kNavSelect},
         [](Sample& d) { return d.check->isChecked(); }, -1},
        {"Select twice toggles it back", [](Sample& d) { d.check->setFocus(); },
         {C::kNavSelect, C::kNavSelect},
         [](Sample& d) { return !d.check->isChecked(); }, -1},
        {"Select in the list presses the default button", [](Sample& d) { d.list->setFocus(); },
         {C::kNavDown, C::kNavSelect},
         [](Sample& d) { return d.list->currentRow() == 1; }, QDialog::Accepted},
        {"Select presses a button that is not the default",
         [](Sample& d) { d.cancel->setFocus(); }, {C::kNavSelect}, nullptr, QDialog::Rejected},
        {"Select opens the combo box, Down and Select choose in its list",
         [](Sample& d) { d.combo->setFocus(); },
         {C::kNavSelect, C::kNavDown, C::kNavDown, C::kNavSelect},
         [](Sample& d) { return d.combo->currentText() == "z" && !QApplication::activePopupWidget(); },
         -1},
        {"Exit closes an open combo list and leaves the dialog open",
         [](Sample& d) { d.combo->setFocus(); },
         {C::kNavSelect, C::kNavDown, C::kNavExit},
         [](Sample& d) { return d.combo->currentText() == "x" && !QApplication::activePopupWidget() && d.isVisible(); },
         -1},
        {"Exit cancels", [](Sample& d) { d.check->setFocus(); },
         {C::kNavSelect, C::kNavExit}, nullptr, QDialog::Rejected},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        NavRouter router;
        Sample dialog;
        bool held = true;
        whenModal<QDialog>([&](QDialog& modal) {
        auto& shown = static_cast<Sample&>(modal);
            RemoteKeys keys(router);
            c.focus(shown);
            for (MainCommand command : c.commands) {
                if (!shown.isVisible())
                    break;
                keys.press(command);
            }
            if (c.expect)
                held = c.expect(shown);
            if (shown.isVisible())
                shown.done(-1);
        });
        const int result = dialog.exec();
        EXPECT_TRUE(held);
        EXPECT_EQ(result, c.result);
    }
}

TEST(DialogRemote, LeavesTransportKeysAndTheRoutersOwnBoxesToTheCaller) {
    NavRouter router;
    // No dialog open: nothing to drive.
    EXPECT_FALSE(DialogRemote::drive(C::kNavDown, router, nullptr));

    Sample dialog;
    bool transport = true, navigation = false;
    whenModal<QDialog>([&](QDialog& modal) {
        auto& shown = static_cast<Sample&>(modal);
        shown.check->setFocus();
        transport = DialogRemote::drive(C::kPlay, router, nullptr);
        navigation = DialogRemote::drive(C::kNavDown, router, nullptr);
        shown.reject();
    });
    dialog.exec();
    EXPECT_FALSE(transport);
    EXPECT_TRUE(navigation);

    // A message box the router drives is the router's.
    MessageBoxRequest box;
    box.title = "Jukovant";
    box.text = "Hello";
    CMessageDlg message(box);
    router.setMessageBox(&message);
    bool taken = true;
    whenModal<CMessageDlg>([&](CMessageDlg& shown) {
        taken = DialogRemote::drive(C::kNavSelect, router, nullptr);
        shown.reject();
    });
    message.DoModal();
    EXPECT_FALSE(taken);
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
                walk([&] { DialogRemote::driveWindow(&shown, MainCommand::kNavDown); });
            }
            EXPECT_EQ(values(shown), before) << "the walk changed a setting";
        }
        shown.pressCancel();
    });
    settings.run();
    EXPECT_EQ(pages, (std::vector<std::string>{"General", "Display", "Remote"}));
}

}  // namespace
