#include "player/commands/CPlaylistNameDlg.h"

#include <gtest/gtest.h>

#include <QApplication>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <clocale>
#include <cstdlib>
#include <memory>
#include <optional>

#include "controls/window/WinMapping.h"
#include "tests/controls/ModalDriver.h"
#include "tests/controls/Screenshot.h"

namespace {

// The window tests of this program need an application object on the offscreen platform; one
// is made for the whole run unless the program already has one.
class OffscreenApplication : public ::testing::Environment {
public:
    void SetUp() override {
        if (QApplication::instance())
            return;
        setenv("QT_QPA_PLATFORM", "offscreen", 1);
        static int argc = 1;
        static char name[] = "player_tests";
        static char* argv[] = {name, nullptr};
        app_ = std::make_unique<QApplication>(argc, argv);
        // As the program does: numbers in the C locale, as libmpv needs them.
        std::setlocale(LC_NUMERIC, "C");
    }
    void TearDown() override { app_.reset(); }

private:
    std::unique_ptr<QApplication> app_;
};

const auto* const kEnvironment = ::testing::AddGlobalTestEnvironment(new OffscreenApplication);

// Types text into the widget one key at a time, as the keyboard would.
void type(QWidget* widget, const QString& text) {
    for (QChar c : text) {
        QKeyEvent press(QEvent::KeyPress, 0, Qt::NoModifier, QString(c));
        QApplication::sendEvent(widget, &press);
        QKeyEvent release(QEvent::KeyRelease, 0, Qt::NoModifier, QString(c));
        QApplication::sendEvent(widget, &release);
    }
}

void key(QWidget* widget, int code) {
    QKeyEvent press(QEvent::KeyPress, code, Qt::NoModifier);
    QApplication::sendEvent(widget, &press);
}

struct Outcome {
    int result = -1;
    std::optional<CString> saved;
    int saves = 0;
};

Outcome run(const std::function<void(CPlaylistNameDlg&)>& act) {
    Outcome outcome;
    CPlaylistNameDlg dialog([&outcome](const CString& name) {
        outcome.saved = name;
        ++outcome.saves;
    });
    // The dialog has no meta-object of its own: it is found as a QDialog and checked by its type.
    whenModal<QDialog>([act](QDialog& shown) {
        auto* named = dynamic_cast<CPlaylistNameDlg*>(&shown);
        ASSERT_NE(named, nullptr);
        act(*named);
    });
    outcome.result = dialog.exec();
    return outcome;
}

TEST(CPlaylistNameDlgTest, OkSavesTheTextAsTypedAndCancelSavesNothing) {
    struct Case {
        const char* name;
        std::function<void(CPlaylistNameDlg&)> act;
        int result;
        std::optional<CString> saved;
    } cases[] = {
        {"typed, OK clicked",
         [](CPlaylistNameDlg& d) {
             type(d.edit(), " Friday mix ");
             saveScreenshot(d, "playlist-name");
             d.findChild<QPushButton*>("1")->click();
         },
         IDOK, CString(" Friday mix ")},
        {"typed, Enter",
         [](CPlaylistNameDlg& d) {
             type(d.edit(), "a/b");
             key(d.edit(), Qt::Key_Return);
         },
         IDOK, CString("a/b")},
        {"empty, OK", [](CPlaylistNameDlg& d) { d.findChild<QPushButton*>("1")->click(); }, IDOK,
         CString("")},
        {"typed, Cancel",
         [](CPlaylistNameDlg& d) {
             type(d.edit(), "Gone");
             d.findChild<QPushButton*>("2")->click();
         },
         IDCANCEL, std::nullopt},
        {"typed, Esc",
         [](CPlaylistNameDlg& d) {
             type(d.edit(), "Gone");
             key(d.edit(), Qt::Key_Escape);
         },
         IDCANCEL, std::nullopt},
    };
    for (const Case& c : cases) {
        const Outcome outcome = run(c.act);
        EXPECT_EQ(outcome.result, c.result) << c.name;
        EXPECT_EQ(outcome.saved, c.saved) << c.name;
        EXPECT_EQ(outcome.saves, c.saved ? 1 : 0) << c.name;
    }
}

TEST(CPlaylistNameDlgTest, TypingStopsWhenTheTextFillsTheBox) {
    for (const char* letter : {"W", "i", "8"}) {
        QString typed;
        int room = 0;
        QString withOneMore;
        bool scrolled = true;
        const Outcome outcome = run([&](CPlaylistNameDlg& d) {
            EXPECT_TRUE(d.edit()->text().isEmpty()) << "no name is proposed";
            type(d.edit(), QString(letter).repeated(300));
            typed = d.edit()->text();
            room = d.textRoom();
            withOneMore = typed + letter;
            // The first character is still where it started: the box never scrolled.
            const auto cursorX = [&d] {
                return d.edit()->inputMethodQuery(Qt::ImCursorRectangle).toRect().center().x();
            };
            d.edit()->setCursorPosition(0);
            const int startX = cursorX();
            d.edit()->end(false);
            scrolled = startX < 0 || cursorX() >= d.edit()->width();
            // Pasting past the end is refused as well.
            d.edit()->insert(QStringLiteral("WWWWWWWWWW"));
            EXPECT_EQ(d.edit()->text(), typed);
            saveScreenshot(d, (std::string("playlist-name-full-") + letter).c_str());
            key(d.edit(), Qt::Key_Return);
        });
        const QFontMetrics metrics(QApplication::font());
        EXPECT_GT(typed.size(), 3) << letter;
        EXPECT_LT(typed.size(), 300) << letter;
        EXPECT_GT(room, 100) << "the box is 96 dialog units wide";
        EXPECT_TRUE(CPlaylistNameDlg::fitsWidth(metrics, typed, room)) << letter;
        EXPECT_FALSE(CPlaylistNameDlg::fitsWidth(metrics, withOneMore, room)) << letter;
        EXPECT_FALSE(scrolled) << letter;
        EXPECT_EQ(outcome.saved, fromQString(typed)) << letter;
    }
}

TEST(CPlaylistNameDlgTest, TheDialogLooksAsTheMainWindowExpects) {
    CPlaylistNameDlg dialog(nullptr);
    EXPECT_EQ(dialog.windowTitle(), "Name your playlist...");
    EXPECT_EQ(dialog.edit()->objectName(), "403");
    EXPECT_EQ(dialog.edit()->width(), dluX(CPlaylistNameDlg::kEditWidthDlu));
    EXPECT_TRUE(dialog.findChild<QPushButton*>("1")->isDefault());
    EXPECT_FALSE(dialog.windowFlags() & Qt::WindowCloseButtonHint);
    // The box says what it asks for inside itself too, where no title bar is drawn.
    const QLabel* caption = dialog.findChild<QLabel*>();
    ASSERT_NE(caption, nullptr);
    EXPECT_EQ(caption->text(), "Name:");
    EXPECT_EQ(caption->buddy(), dialog.edit());
    EXPECT_LE(caption->geometry().right(), dialog.edit()->geometry().left());
}

}  // namespace
