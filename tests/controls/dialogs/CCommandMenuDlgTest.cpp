/*
 * Tests the ten-button command menu: first its static geometry and layer arithmetic with plain
 * numbers, then real menus, with and without a skin. Button i ends the menu with code 10 + i, and
 * the focus ring counts in the same codes. Modal tests arm an action, let DoModal block until that
 * action ends the menu, and check the returned code; others call OnInitDialog directly and examine
 * the menu without a modal loop. The skinned menus reach one settings object through the player
 * callbacks.
 */
#include "controls/dialogs/CCommandMenuDlg.h"

#include <gtest/gtest.h>

#include <QApplication>
#include <QFontMetrics>
#include <QTest>
#include <filesystem>
#include <functional>

#include "config/JVConfig.h"
#include "controls/widgets/CSkinButton.h"
#include "controls/window/WinMapping.h"
#include "tests/config/ConfigFixture.h"
#include "tests/controls/ModalDriver.h"
#include "tests/controls/Screenshot.h"

namespace {

// A button is its text plus 15 by 10. The window is the button plus both side margins wide, and
// ten steps of button height plus vertical border high, with those margins added again. In the
// first case 75 + 2 * (5 + 5) = 95 and 10 * (23 + 5) + 20 = 300. The first button stands at 5 + 5
// - 3 = 7 across and 5 + 5 + 5 - 3 = 12 down, and the last at 12 + 9 * 28 = 264. With all margins
// zero the -3 shows by itself.
TEST(CCommandMenuLayoutTest, ButtonsAndWindowFollowTheTextAndTheMargins) {
    struct Case {
        QSize text;
        int borderWidth, borderPanel, borderVert;
        QSize button, window;
        QPoint first, second, last;
    } cases[] = {
        {{60, 13}, 5, 5, 5, {75, 23}, {95, 300}, {7, 12}, {7, 40}, {7, 264}},
        // JVClassic's margins with a larger font.
        {{100, 23}, 6, 10, 8, {115, 33}, {147, 442}, {13, 21}, {13, 62}, {13, 390}},
        {{0, 0}, 0, 0, 0, {15, 10}, {15, 100}, {-3, -3}, {-3, 7}, {-3, 87}},
    };
    for (const Case& c : cases) {
        const auto g = CCommandMenuDlg::layout(c.text, c.borderWidth, c.borderPanel, c.borderVert);
        EXPECT_EQ(g.button, c.button) << c.text.width();
        EXPECT_EQ(g.window, c.window) << c.text.width();
        EXPECT_EQ(g.places[0], c.first) << c.text.width();
        EXPECT_EQ(g.places[1], c.second) << c.text.width();
        EXPECT_EQ(g.places[9], c.last) << c.text.width();
    }
}

// A main type of -1 hands the choice to the background type; other values decide by themselves,
// and 4 and 7 give mode 0. Mode 2 exists for the main layer alone: a panel of type 2 falls back to
// 0.
TEST(CCommandMenuLayoutTest, LayerModesAndCentring) {
    struct MainCase {
        int mainType, backgroundType, mode;
    } mains[] = {{-1, 3, 3}, {-1, 1, 1}, {-1, 4, 0}, {2, 3, 2}, {0, 3, 0}, {4, 1, 0}, {7, 1, 0}};
    for (const MainCase& c : mains)
        EXPECT_EQ(CCommandMenuDlg::mainLayerMode(c.mainType, c.backgroundType), c.mode)
            << c.mainType << "/" << c.backgroundType;
    for (const auto& [type, mode] : {std::pair{0, 0}, std::pair{1, 1}, std::pair{2, 0},
                                     std::pair{3, 3}, std::pair{4, 0}, std::pair{-1, 0}})
        EXPECT_EQ(CCommandMenuDlg::panelLayerMode(type), mode) << type;

    // Each half is truncated separately: 100 + 200 - 47 = 253, where halving the difference of 305
    // would give 252.
    EXPECT_EQ(CCommandMenuDlg::centredOn(QRect(100, 50, 400, 300), QSize(95, 300)),
              QPoint(253, 50));
    // Odd sizes truncate each half; a menu larger than its parent is centred all the same.
    EXPECT_EQ(CCommandMenuDlg::centredOn(QRect(0, 0, 101, 51), QSize(21, 11)), QPoint(40, 20));
    EXPECT_EQ(CCommandMenuDlg::centredOn(QRect(10, 10, 100, 100), QSize(300, 200)),
              QPoint(-90, -40));
}

// Gives each test a private copy of the JVClassic skin and a settings object that has read it. The
// callbacks find that object through the static current, so the getter needs no capture and the
// pointer has to be set and cleared around each test.
class CCommandMenuDlgTest : public ConfigFixture {
protected:
    void SetUp() override {
        CSkinDialog::forgetShapingLookup();
        namespace fs = std::filesystem;
        const fs::path skins = path("skins").str();
        fs::create_directories(skins / "JVClassic");
        fs::copy(JV_CLASSIC_SKIN_DIR, skins / "JVClassic", fs::copy_options::recursive);
        // The folder is stored before the settings object is built and its pages are added, so
        // that the skin comes from the copy, where a test may write files of its own.
        setString("SkinsDir", skins.c_str());
        settings_ = std::make_unique<JVConfig>("Configuration");
        settings_->m_callbacks = &callbacks_;
        settings_->addPages();
        current = settings_.get();
        callbacks_.getSettings = [] { return current; };
    }
    // The settings object outlives this call, but the static would outlive the object, so it is
    // cleared here and cannot dangle into the next test.
    void TearDown() override { current = nullptr; }

    // Runs a menu and ends it with act, done once it shows; the menu's code.
    int run(std::function<void(CCommandMenuDlg&)> act) {
        // The action is armed before DoModal, which blocks until the menu ends, so act has to end
        // it. Activating the window and processing events first settles the focus, on which
        // actions using QApplication::focusWidget() depend.
        CCommandMenuDlg menu(nullptr, &callbacks_);
        whenModal<CCommandMenuDlg>([act](CCommandMenuDlg& shown) {
            shown.activateWindow();
            QApplication::processEvents();
            act(shown);
        });
        return menu.DoModal();
    }

    static inline JVConfig* current = nullptr;
    PlayerCallbacks callbacks_;
    std::unique_ptr<JVConfig> settings_;
};

TEST_F(CCommandMenuDlgTest, EachButtonEndsTheMenuWithItsCode) {
    for (int i = 0; i < CCommandMenuDlg::kButtons; ++i) {
        const auto& entry = CCommandMenuDlg::kEntries[static_cast<size_t>(i)];
        QString text;
        const int code = run([&](CCommandMenuDlg& menu) {
            // Each button's object name is its id in decimal. The text is copied before the click,
            // because the menu is gone once run returns.
            CSkinButton* button = menu.findChild<CSkinButton*>(QString::number(entry.id));
            text = button->text();
            QTest::mouseClick(button, Qt::LeftButton);
        });
        EXPECT_EQ(code, 10 + i) << entry.text;
        EXPECT_EQ(text, entry.text);
    }
}

TEST_F(CCommandMenuDlgTest, KeysChooseTheFocusedButtonAndEscEndsItAsExit) {
    // Esc, closing the window and OnExit must all give 10, the code of the Exit button. done(0)
    // alone passes 0 through, which keeps it distinct from every button's code.
    struct Case {
        const char* name;
        std::function<void(CCommandMenuDlg&)> act;
        int code;
    } cases[] = {
        {"Enter on Shuffle, the first command, where the focus starts",
         [](CCommandMenuDlg&) { QTest::keyClick(QApplication::focusWidget(), Qt::Key_Return); },
         11},
        {"Enter on Load",
         [](CCommandMenuDlg& m) {
             m.button(5)->setFocus();
             QTest::keyClick(m.button(5), Qt::Key_Return);
         },
         15},
        {"Space on Play",
         [](CCommandMenuDlg& m) {
             m.button(7)->setFocus();
             QTest::keyClick(m.button(7), Qt::Key_Space);
         },
         17},
        {"Tab twice, then Enter on Clear",
         [](CCommandMenuDlg&) {
             // The focused widget is asked for anew before each key, since Tab moves it: from code
             // 11 to 12, then to 13, where Enter lands.
             QTest::keyClick(QApplication::focusWidget(), Qt::Key_Tab);
             QTest::keyClick(QApplication::focusWidget(), Qt::Key_Tab);
             QTest::keyClick(QApplication::focusWidget(), Qt::Key_Enter);
         },
         13},
        {"Esc on a button",
         [](CCommandMenuDlg&) { QTest::keyClick(QApplication::focusWidget(), Qt::Key_Escape); },
         10},
        {"Esc to the menu itself", [](CCommandMenuDlg& m) { QTest::keyClick(&m, Qt::Key_Escape); },
         10},
        {"closing the window", [](CCommandMenuDlg& m) { m.close(); }, 10},
        {"the remote's Exit", [](CCommandMenuDlg& m) { m.OnExit(); }, 10},
        {"the main window's own Exit", [](CCommandMenuDlg& m) { m.done(0); }, 0},
    };
    for (const Case& c : cases) EXPECT_EQ(run(c.act), c.code) << c.name;
}

TEST_F(CCommandMenuDlgTest, TheRemoteStepsTheFocusRoundTheButtonsAndSelectsOne) {
    CCommandMenuDlg::FocusRing ring;
    std::vector<int> numbers;
    std::vector<QWidget*> focused;
    CSkinButton* exitButton = nullptr;
    CSkinButton* helpButton = nullptr;
    // Everything is copied out while the menu lives. The widget pointers are only compared as
    // addresses after run returns, never followed.
    const int code = run([&](CCommandMenuDlg& m) {
        exitButton = m.button(0);
        helpButton = m.button(9);
        numbers.push_back(m.focusRing.current);
        focused.push_back(QApplication::focusWidget());
        m.focusPrevious();  // Up from the first command to Exit
        numbers.push_back(m.focusRing.current);
        focused.push_back(QApplication::focusWidget());
        m.focusPrevious();  // and on round to the last
        numbers.push_back(m.focusRing.current);
        focused.push_back(QApplication::focusWidget());
        m.focusNext();  // and Down from the last back to the first
        numbers.push_back(m.focusRing.current);
        focused.push_back(QApplication::focusWidget());
        // The ring stands at 10 here, so five steps reach 15, which chooseFocused then returns as
        // the menu's code.
        for (int i = 0; i < 5; ++i) m.focusNext();
        m.chooseFocused();
        ring = m.focusRing;
    });
    EXPECT_EQ(numbers, (std::vector<int>{11, 10, 19, 10}));
    EXPECT_EQ(focused.size(), 4u);
    EXPECT_EQ(focused[1], exitButton);
    EXPECT_EQ(focused[2], helpButton);
    EXPECT_EQ(focused[3], exitButton);
    EXPECT_EQ(code, 15);
    EXPECT_EQ(ring.current, 15);
    EXPECT_EQ(ring.first, 10);
    EXPECT_EQ(ring.last, 19);
}

TEST_F(CCommandMenuDlgTest, TheRemoteWorksWhileTheMenuIsNotTheActiveWindow) {
    // Remote keys come whether or not the jukebox has the keyboard: the menu's own focus child
    // counts, not the application's.
    CCommandMenuDlg menu(nullptr, &callbacks_);
    menu.OnInitDialog();
    // Eight steps go from 11 to 19, the ninth wraps to 10 and three more reach 13; the single step
    // back then gives 12.
    for (int i = 0; i < 12; ++i) menu.focusNext();  // from Shuffle, round once to Clear
    menu.focusPrevious();
    EXPECT_EQ(menu.focusRing.current, 12);
    menu.chooseFocused();
    EXPECT_EQ(menu.result(), 12);
}

TEST_F(CCommandMenuDlgTest, TheMenuWearsTheSkinInForce) {
    auto menu = std::make_unique<CCommandMenuDlg>(nullptr, &callbacks_);
    menu->OnInitDialog();
    const QFont font = fontFromLogFont(*settings_->getFontColHdr());
    const QFontMetrics metrics(font);
    // The expected size uses the same layout function, measuring "Randomize" in the skin's column
    // header font. The 10 is JVClassic's panel margin, as in the second layout case above.
    const auto g =
        CCommandMenuDlg::layout(QSize(metrics.horizontalAdvance("Randomize"), metrics.height()),
                                settings_->getBorderWidth(), 10, settings_->getBorderVert());
    EXPECT_EQ(menu->size(), g.window);
    EXPECT_EQ(menu->button(3)->geometry(), QRect(g.places[3], g.button));
    EXPECT_EQ(menu->buttonFont(), font);
    EXPECT_EQ(menu->layerCount(), 2);
    EXPECT_EQ(menu->layer(0)->mode, 0);  // BackgroundMainType 0
    EXPECT_EQ(menu->layer(1)->mode, 1);  // BackgroundPanelType 1
    EXPECT_TRUE(menu->isLayered());
    EXPECT_EQ(menu->button(2)->color(CSkinButton::kBackNormal), RGB(36, 43, 54));
    EXPECT_EQ(menu->button(2)->color(CSkinButton::kTextNormal), RGB(232, 232, 232));
    EXPECT_EQ(menu->button(2)->color(CSkinButton::kBackActive), RGB(255, 176, 0));
    EXPECT_EQ(menu->button(2)->color(CSkinButton::kBackFocused), RGB(200, 136, 0));
    menu->show();
    QImage picture = menu->grab().toImage();
    // Two pixels inside the corner samples the button's face: the button is 15 wider and 10 higher
    // than the measured text.
    const QPoint inShuffle = menu->button(1)->geometry().topLeft() + QPoint(2, 2);
    EXPECT_EQ(toColorRef(QColor(picture.pixel(inShuffle))), RGB(36, 43, 54));
    saveScreenshot(*menu, "command-menu");
    menu.reset();

    // A custom definition laid over the skin's own is in force at the next showing, once the
    // settings have read it (as the Display page's OK has them do).
    TempDir::write(path("skins/JVClassic/SkinDefCustom.jvsd"),
                   "OtherColorBtnBgOut: 20,120,40\r\nBorderPanel: 30\r\n");
    settings_->reloadSkin();
    menu = std::make_unique<CCommandMenuDlg>(nullptr, &callbacks_);
    menu->OnInitDialog();
    EXPECT_EQ(menu->button(2)->color(CSkinButton::kBackNormal), RGB(20, 120, 40));
    // The font has not changed, so the button keeps its width and only the panel margin grows,
    // from 10 to 30 on each side.
    EXPECT_EQ(menu->size().width(), g.button.width() + 2 * (settings_->getBorderWidth() + 30));
    menu->show();
    picture = menu->grab().toImage();
    EXPECT_EQ(
        toColorRef(QColor(picture.pixel(menu->button(1)->geometry().topLeft() + QPoint(2, 2)))),
        RGB(20, 120, 40));
}

TEST_F(CCommandMenuDlgTest, WithoutSettingsTheMenuStillWorksPlain) {
    CCommandMenuDlg menu(nullptr, nullptr);
    whenModal<CCommandMenuDlg>(
        [](CCommandMenuDlg& shown) { QTest::mouseClick(shown.button(8), Qt::LeftButton); });
    EXPECT_EQ(menu.DoModal(), 18);
    EXPECT_EQ(menu.layerCount(), 0);
    // The padding alone is 15, so a greater width proves that the text was measured even with no
    // skin font to use.
    EXPECT_GT(menu.button(8)->width(), 15);
}

}  // namespace
