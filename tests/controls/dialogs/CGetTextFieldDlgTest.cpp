/*
 * Runs the small text dialog in both its uses, askText for a text and confirm for a question, and
 * checks the result code, the text handed back and whether the edit or the prompt is visible. A
 * handler set with whenModal finds the controls by object name, "351" for the edit, "558" for the
 * prompt, "1" and "2" for the buttons, and ends the dialog while the call is still waiting.
 */
#include "controls/dialogs/CGetTextFieldDlg.h"

#include <gtest/gtest.h>

#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QTest>

#include "controls/window/WinMapping.h"
#include "tests/controls/ModalDriver.h"

namespace {

struct AskCase {
    const char* name;
    std::function<void(QLineEdit&)> type;  // what the user does in the edit before ending
    bool withEnter;                        // ends with Enter, else with a click on OK
    int result;
    // What the caller's string, "Rock" at the start, holds afterwards. Esc empties it too, so only
    // the result code tells a cancel from a field the user cleared.
    CString value;
};

TEST(CGetTextFieldDlgTest, AskTextOutcomes) {
    // The cases count on the whole text being selected at the start: typing "Jazz" then replaces
    // "Rock", and a single Delete empties the field.
    const AskCase cases[] = {
        {"typed over", [](QLineEdit& e) { QTest::keyClicks(&e, "Jazz"); }, true, IDOK, "Jazz"},
        {"unchanged", [](QLineEdit&) {}, false, IDOK, "Rock"},
        {"emptied", [](QLineEdit& e) { QTest::keyClick(&e, Qt::Key_Delete); }, false, IDOK, ""},
        {"Esc", [](QLineEdit& e) { QTest::keyClick(&e, Qt::Key_Escape); }, false, IDCANCEL, ""},
    };
    for (const AskCase& c : cases) {
        CGetTextFieldDlg dialog;
        bool selectedAll = false;
        bool promptHidden = false;
        QString title;
        whenModal<CGetTextFieldDlg>([&](CGetTextFieldDlg& shown) {
            auto* edit = shown.findChild<QLineEdit*>("351");
            selectedAll = edit->isVisible() && edit->selectedText() == "Rock";
            promptHidden = !shown.findChild<QLabel*>("558")->isVisible();
            title = shown.windowTitle();
            c.type(*edit);
            // Esc has already ended the dialog within type, so there is nothing left to send Enter
            // or a click to.
            if (!shown.isVisible())
                return;
            if (c.withEnter)
                QTest::keyClick(edit, Qt::Key_Return);
            else
                QTest::mouseClick(shown.findChild<QPushButton*>("1"), Qt::LeftButton);
        });
        CString value = "Rock";
        EXPECT_EQ(dialog.askText("Save Playlist", value), c.result) << c.name;
        EXPECT_EQ(value, c.value) << c.name;
        EXPECT_TRUE(selectedAll) << c.name;
        EXPECT_TRUE(promptHidden) << c.name;
        EXPECT_EQ(title, "Save Playlist") << c.name;
    }
}

TEST(CGetTextFieldDlgTest, ConfirmShowsTheQuestionInPlaceOfTheEdit) {
    CGetTextFieldDlg dialog;
    const QString question =
        "Delete the playlist \"Party\"? This cannot be undone, and the songs "
        "stay in the library.";
    // One dialog object serves both rounds and the askText call after them, so state left over
    // from an earlier call would show.
    for (const auto& [button, expected] : {std::pair{"1", IDOK}, std::pair{"2", IDCANCEL}}) {
        bool editHidden = false;
        QLabel* prompt = nullptr;
        whenModal<CGetTextFieldDlg>([&](CGetTextFieldDlg& shown) {
            editHidden = !shown.findChild<QLineEdit*>("351")->isVisible();
            prompt = shown.findChild<QLabel*>("558");
            EXPECT_TRUE(prompt->isVisible());
            EXPECT_EQ(prompt->text(), question);
            EXPECT_TRUE(prompt->wordWrap());
            QTest::mouseClick(shown.findChild<QPushButton*>(button), Qt::LeftButton);
        });
        EXPECT_EQ(dialog.confirm("Confirm", fromQString(question)), expected);
        EXPECT_TRUE(editHidden);
    }

    // The same object asks for text afterwards with the edit back and the question gone.
    bool editShown = false;
    bool promptHidden = false;
    whenModal<CGetTextFieldDlg>([&](CGetTextFieldDlg& shown) {
        editShown = shown.findChild<QLineEdit*>("351")->isVisible();
        promptHidden = !shown.findChild<QLabel*>("558")->isVisible();
        // Enter goes to the dialog itself, not to the edit, and must still count as OK with "Mix"
        // unchanged.
        QTest::keyClick(&shown, Qt::Key_Return);
    });
    CString value = "Mix";
    EXPECT_EQ(dialog.askText("Rename", value), IDOK);
    EXPECT_EQ(value, "Mix");
    EXPECT_TRUE(editShown);
    EXPECT_TRUE(promptHidden);
}

}  // namespace
