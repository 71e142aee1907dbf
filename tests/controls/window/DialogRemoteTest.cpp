// The remote's navigation keys in a dialog shown modally as the program shows it: Up and Down
// walk the controls (and the rows of a list on the way, but not the entries of a combo box, a
// spin box or a choice list), Left and Right act in the focused control, Select presses,
// toggles or opens it, Exit cancels; an open combo box list takes the keys first. Menu is no
// key of a dialog, and without a dialog nothing is driven: both are left to the caller.
#include "controls/window/DialogRemote.h"

#include <gtest/gtest.h>

#include <QApplication>
#include <QCheckBox>
#include <QComboBox>
#include <QDialog>
#include <QListWidget>
#include <QPushButton>
#include <QSpinBox>
#include <QTabWidget>
#include <QVBoxLayout>
#include <functional>
#include <string>
#include <vector>

#include "controls/window/KeyboardDialog.h"
#include "controls/window/RemoteChoice.h"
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

// Sends the keys one at a time, each when the keys before it have been handled.
class RemoteKeys {
public:
    explicit RemoteKeys(QWidget& dialog) : dialog_(dialog) {}
    bool press(NavKey key) {
        const bool taken = DialogRemote::drive(&dialog_, key);
        QApplication::sendPostedEvents();
        QApplication::processEvents();
        return taken;
    }

private:
    QWidget& dialog_;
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

using K = NavKey;

TEST(DialogRemote, UpAndDownWalkTheControlsAndTheRowsOfAListOnTheWay) {
    Sample dialog;
    std::vector<std::string> seen;
    whenModal<QDialog>([&](QDialog& modal) {
        auto& shown = static_cast<Sample&>(modal);
        RemoteKeys keys(shown);
        shown.tabs->setFocus(Qt::TabFocusReason);
        seen.push_back(focusName(shown));
        for (K c : {K::kDown, K::kDown, K::kDown, K::kDown, K::kDown, K::kDown, K::kDown, K::kDown,
                    K::kDown, K::kUp, K::kUp, K::kUp, K::kUp, K::kUp}) {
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
    Sample dialog;
    std::vector<std::string> seen;
    whenModal<QDialog>([&](QDialog& modal) {
        auto& shown = static_cast<Sample&>(modal);
        RemoteKeys keys(shown);
        for (QWidget* control :
             std::initializer_list<QWidget*>{shown.combo, shown.spin, shown.choice}) {
            control->setFocus(Qt::TabFocusReason);
            for (K c : {K::kRight, K::kRight, K::kLeft}) {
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
        std::vector<NavKey> keys;
        std::function<bool(Sample&)> expect;
        int result;  // the dialog's result; -1: still open, then cancelled by the test
    };
    const Case cases[] = {
        {"Right and Left on the tabs", [](Sample& d) { d.tabs->setFocus(); },
         {K::kRight},
         [](Sample& d) { return d.tabs->currentIndex() == 1; }, -1},
        {"Select toggles the check box", [](Sample& d) { d.check->setFocus(); },
         {K::kSelect},
         [](Sample& d) { return d.check->isChecked(); }, -1},
        {"Select twice toggles it back", [](Sample& d) { d.check->setFocus(); },
         {K::kSelect, K::kSelect},
         [](Sample& d) { return !d.check->isChecked(); }, -1},
        {"Select in the list presses the default button", [](Sample& d) { d.list->setFocus(); },
         {K::kDown, K::kSelect},
         [](Sample& d) { return d.list->currentRow() == 1; }, QDialog::Accepted},
        {"Select presses a button that is not the default",
         [](Sample& d) { d.cancel->setFocus(); }, {K::kSelect}, nullptr, QDialog::Rejected},
        {"Select opens the combo box, Down and Select choose in its list",
         [](Sample& d) { d.combo->setFocus(); },
         {K::kSelect, K::kDown, K::kDown, K::kSelect},
         [](Sample& d) { return d.combo->currentText() == "z" && !QApplication::activePopupWidget(); },
         -1},
        {"Exit closes an open combo list and leaves the dialog open",
         [](Sample& d) { d.combo->setFocus(); },
         {K::kSelect, K::kDown, K::kExit},
         [](Sample& d) { return d.combo->currentText() == "x" && !QApplication::activePopupWidget() && d.isVisible(); },
         -1},
        {"Exit cancels", [](Sample& d) { d.check->setFocus(); },
         {K::kSelect, K::kExit}, nullptr, QDialog::Rejected},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        Sample dialog;
        bool held = true;
        whenModal<QDialog>([&](QDialog& modal) {
            auto& shown = static_cast<Sample&>(modal);
            RemoteKeys remote(shown);
            c.focus(shown);
            for (NavKey key : c.keys) {
                if (!shown.isVisible())
                    break;
                remote.press(key);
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

TEST(DialogRemote, LeavesMenuAndAMissingDialogToTheCaller) {
    EXPECT_FALSE(DialogRemote::drive(nullptr, K::kDown));

    Sample dialog;
    bool menu = true, menuInList = true, listOpen = false;
    std::string focus;
    whenModal<QDialog>([&](QDialog& modal) {
        auto& shown = static_cast<Sample&>(modal);
        RemoteKeys keys(shown);
        shown.check->setFocus();
        menu = keys.press(K::kMenu);
        focus = focusName(shown);
        shown.combo->setFocus();
        keys.press(K::kSelect);
        menuInList = keys.press(K::kMenu);
        listOpen = QApplication::activePopupWidget() != nullptr;
        keys.press(K::kExit);
        shown.reject();
    });
    dialog.exec();
    EXPECT_FALSE(menu);
    EXPECT_EQ(focus, "check");
    EXPECT_FALSE(menuInList);
    EXPECT_TRUE(listOpen) << "Menu closed the combo box's list";
}

}  // namespace
