// A change of the skin reaches every window that draws with it: the dialogs open over the main
// window dress themselves again from the new skin, as the main window does.
#include <gtest/gtest.h>

#include <QApplication>
#include <filesystem>
#include <fstream>

#include "controls/dialogs/CCommandMenuDlg.h"
#include "controls/dialogs/CPlaylistDlg.h"
#include "controls/widgets/CSkinButton.h"
#include "controls/window/WinMapping.h"
#include "player/mainwindow/CPlayerDlg.h"
#include "tests/player/mainwindow/WindowHome.h"

namespace {

namespace fs = std::filesystem;

// Has to equal the OtherColorBtnBgOut written into the copied skin below.
constexpr COLORREF kCrimson = RGB(160, 20, 20);

// where is in the widget's own coordinates. The pixel goes through QColor because QRgb and
// COLORREF keep red and blue in opposite places.
COLORREF pixelAt(QWidget& widget, const QPoint& where) {
    return toColorRef(QColor(widget.grab().toImage().pixel(where)));
}

TEST(SkinChangeTest, DialogsOpenOverTheWindowFollowASkinChange) {
    WindowHome home;
    CPlayerDlg window(home.options());
    ASSERT_EQ(window.OnInitDialog(), -1);
    window.show();
    const fs::path skins = home.path("data/jukovant/skins");
    // A full copy of the skin, so only the two values overridden next differ from it.
    fs::copy(skins / "JVClassic", skins / "Crimson", fs::copy_options::recursive);
    std::ofstream(skins / "Crimson/SkinDefCustom.jvsd")
        << "OtherColorBtnBgOut: 160,20,20\r\nBorderPanel: 30\r\n";

    CCommandMenuDlg menu(&window, &window.callbacks());
    menu.OnInitDialog();
    menu.show();
    CPlaylistDlg chooser(&window.callbacks(), &window, FALSE);
    chooser.OnInitDialog();
    chooser.show();
    QApplication::processEvents();
    auto* load = chooser.findChild<CSkinButton*>("432");
    ASSERT_NE(load, nullptr);
    // The old skin must not show crimson already, or the checks after the change would prove
    // nothing.
    ASSERT_NE(pixelAt(menu, menu.button(1)->geometry().topLeft() + QPoint(2, 2)), kCrimson);
    ASSERT_NE(load->color(CSkinButton::kBackNormal), kCrimson);
    const int menuWidth = menu.width();
    const RECT panel = chooser.layout().panel;

    // Only the main window is told of the new skin; the test never calls the two dialogs, so
    // whatever changes in them came through resetControls().
    ASSERT_TRUE(window.settings().setSkin("Crimson"));
    window.resetControls();
    QApplication::processEvents();

    EXPECT_EQ(menu.button(1)->color(CSkinButton::kBackNormal), kCrimson);
    // The border lies on both sides and grows from 10 to 30, so the menu gets 2 * 20 = 40 wider.
    EXPECT_EQ(menu.width(), menuWidth + 2 * (30 - 10)) << "the panel's border of the new skin";
    // The button's place is asked for again, since the wider border moves it.
    EXPECT_EQ(pixelAt(menu, menu.button(1)->geometry().topLeft() + QPoint(2, 2)), kCrimson);
    EXPECT_EQ(menu.focusWidget(), menu.button(1)) << "the focus stays where it was";
    EXPECT_EQ(load->color(CSkinButton::kBackNormal), kCrimson);
    EXPECT_GT(chooser.layout().panel.top, panel.top) << "laid out with the new border";
}

}  // namespace
