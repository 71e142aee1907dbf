// The main window's TV size: the rule that picks the factor, a text size chosen by hand that
// draws fonts, lengths and the skin's pictures larger (the pictures smoothly) and gives back
// the normal window to the pixel, and F11's full screen, kept across a restart.
#include "player/mainwindow/TvScale.h"

#include <gtest/gtest.h>

#include <QScreen>
#include <QSet>
#include <QTest>
#include <fstream>
#include <map>

#include "config/CConfigDisplay.h"
#include "player/mainwindow/CPlayerDlg.h"
#include "player/mainwindow/MainControls.h"
#include "tests/player/mainwindow/WindowHome.h"

namespace {

TEST(TvScaleTest, TheFactorFollowsTheSettingTheWindowStateAndItsHeight) {
    const struct {
        int setting;
        bool fillsScreen;
        int height;
        double factor;
    } cases[] = {
        // Automatic: the skin's own size in a normal window, however tall.
        {0, false, 1080, 1},
        {0, false, 2160, 1},
        // Maximized or full screen: with the height, in twentieths, 1.7 on 1080 lines.
        {0, true, 1080, 1.7},
        {0, true, 768, 1.2},
        {0, true, 2160, 3.4},
        // Never smaller than the skin, never past the largest.
        {0, true, 600, 1},
        {0, true, TvScale::kReferenceHeight, 1},
        {0, true, 10000, TvScale::kLargest},
        // A size picked by hand holds whatever the window does.
        {150, false, 500, 1.5},
        {100, true, 1080, 1},
        {200, true, 1080, 2},
    };
    for (const auto& c : cases)
        EXPECT_DOUBLE_EQ(TvScale::factorFor(c.setting, c.fillsScreen, c.height), c.factor)
            << c.setting << " " << c.fillsScreen << " " << c.height;
}

// What the window shows: every control's place, the composed background, the row height.
struct Look {
    std::map<UINT, QRect> places;
    QImage background;
    int row = 0;
    int statusHeight = 0;
};

Look lookOf(CPlayerDlg& window) {
    Look look;
    for (const auto& [id, widget] : window.controls().all()) look.places[id] = widget->geometry();
    look.background = window.clientBitmap();
    look.row = window.controls().genreList()->GetItemHeight();
    look.statusHeight = window.controls().statusLabel()->height();
    return look;
}

QSet<QRgb> coloursOf(const QImage& picture) {
    QSet<QRgb> colours;
    for (int y = 0; y < picture.height(); ++y) {
        for (int x = 0; x < picture.width(); ++x) colours.insert(picture.pixel(x, y) & RGB_MASK);
    }
    return colours;
}

class TvSizeTest : public ::testing::Test {
protected:
    // large: a window with room for the largest Text size used (the test screen is smaller);
    // else where and as large as the window opens.
    void start(const Skin::Limits& limits = Skin::kLimits, bool large = true) {
        CPlayerDlg::Options options = home.options();
        options.skinLimits = limits;
        window = std::make_unique<CPlayerDlg>(options);
        ASSERT_EQ(window->OnInitDialog(), -1);
        if (large)
            window->resize(1920, 1080);
        window->show();
    }
    void pickTextScale(int value) {
        window->settings().displayPage()->m_textScale = value;
        window->resetControls();
    }
    QRect placeOf(UINT id) const { return window->control(id)->geometry(); }

    WindowHome home;
    std::unique_ptr<CPlayerDlg> window;
};

}  // namespace

TEST_F(TvSizeTest, ATextSizeDrawsTheSkinLargerAndTheNormalSizeComesBackExactly) {
    start();
    ASSERT_EQ(window->tvScale(), 1);
    const Look normal = lookOf(*window);
    const QImage ownPlay = window->skin()->picture("ButtonPlayOut.bmp");
    ASSERT_FALSE(ownPlay.isNull());

    pickTextScale(150);
    EXPECT_EQ(window->tvScale(), 1.5);
    // Fonts: rows and the status line grow with their text.
    EXPECT_GE(window->controls().genreList()->GetItemHeight(), normal.row * 14 / 10);
    EXPECT_GE(window->controls().statusLabel()->height(), normal.statusHeight * 14 / 10);
    // Pictures: the play button is its picture at 1.5, and the buttons keep their spacing at
    // the same scale (the skin's places of Stop and Play are 77 apart).
    const QRect play = placeOf(ctl::kPlayButton);
    EXPECT_EQ(play.size(),
              QSize(scaledLength(ownPlay.width(), 1.5), scaledLength(ownPlay.height(), 1.5)));
    const int gap = normal.places.at(ctl::kPlayButton).x() - normal.places.at(ctl::kStopButton).x();
    EXPECT_NEAR(play.x() - placeOf(ctl::kStopButton).x(), gap * 1.5, 1);
    // The album art's square follows the control box's height.
    EXPECT_NEAR(placeOf(ctl::kAlbumArt).height(), normal.places.at(ctl::kAlbumArt).height() * 1.5,
                1);
    // Smoothly: nearest-pixel scaling only repeats the picture's colours; a smooth one makes
    // many shades the picture does not have along its curves.
    const QImage& drawn =
        window->controls().button(ctl::kPlayButton)->image(CSkinButton::kImageOut).bitmap();
    ASSERT_EQ(drawn.size(), play.size());
    const QSet<QRgb> own = coloursOf(ownPlay);
    int newShades = 0;
    for (const QRgb colour : coloursOf(drawn)) newShades += own.contains(colour) ? 0 : 1;
    EXPECT_GT(newShades, 30) << "the play button looks scaled pixel by pixel";

    pickTextScale(CConfigDisplay::kTextScaleAutomatic);
    EXPECT_EQ(window->tvScale(), 1);
    const Look again = lookOf(*window);
    EXPECT_EQ(again.places, normal.places);
    EXPECT_EQ(again.row, normal.row);
    EXPECT_EQ(again.statusHeight, normal.statusHeight);
    EXPECT_TRUE(again.background == normal.background) << "the background differs";
    EXPECT_TRUE(window->controls()
                    .button(ctl::kPlayButton)
                    ->image(CSkinButton::kImageOut)
                    .bitmap()
                    .size() == ownPlay.size());
}

// A window whose skin has no room left for a scaled copy draws the picture at its own size, and
// what depends on the picture's size follows the picture drawn: a button's three pictures keep
// one size when the room runs out among them (else the button would drop them all), and a
// copied main background fixes the window to the size it is drawn at.
TEST_F(TvSizeTest, PicturesTheSkinCannotScaleAreDrawnAtTheirOwnSize) {
    start();
    // The first button dressed holds the first copies the skin makes at a new scale.
    const auto [firstId, firstName] = *window->controls().pictureButtons().begin();
    const CString file = "Button" + firstName;
    const QSize own = window->skin()->picture(file + "In.bmp").size();
    ASSERT_FALSE(own.isEmpty());
    const QSize scaled = scaledSize(own, 2);
    const int64_t copy = int64_t{scaled.width()} * scaled.height() * 4;
    CString custom = window->settings().getSkinFile("SkinDef.jvsd");
    custom = custom.Left(custom.GetLength() - 12) + "SkinDefCustom.jvsd";
    window.reset();

    // Room for two copies of that size: In and Hover are scaled, Out would not fit.
    start(Skin::Limits{Skin::kLimits.own, 2 * copy});
    pickTextScale(200);
    ASSERT_EQ(window->tvScale(), 2);
    const CSkinButton* button = window->controls().button(firstId);
    for (const int image :
         {CSkinButton::kImageIn, CSkinButton::kImageHover, CSkinButton::kImageOut})
        EXPECT_EQ(button->image(image).bitmap().size(), own) << firstName.c_str() << " " << image;
    window.reset();

    // A copied main background (it sizes the window) with no room at all.
    std::ofstream(custom.str()) << "BackgroundMainType: 2\n";
    start(Skin::Limits{Skin::kLimits.own, 0});
    pickTextScale(200);
    ASSERT_EQ(window->tvScale(), 2);
    const QImage& main = window->skin()->picture("BackgroundMain.bmp");
    ASSERT_FALSE(main.isNull());
    EXPECT_FALSE(window->frame().resizable());
    EXPECT_EQ(window->clientArea()->size(), main.size());
}

// F11 covers the screen and, pressed again, puts the window back where it was; the state is
// stored with the window's place, and a start after a full-screen end is full screen again.
TEST_F(TvSizeTest, F11TogglesFullScreenAndTheChoiceIsKept) {
    start(Skin::kLimits, false);
    const QRect before = window->geometry();
    // The test screen holds the skin at less than its own size.
    const double normalScale = window->tvScale();
    auto belowStatus = [this] {
        return window->clientArea()->height() - placeOf(ctl::kStatusLabel).bottom();
    };
    const int margin = belowStatus();
    QTest::keyClick(window.get(), Qt::Key_F11);
    ASSERT_TRUE(window->frame().fullScreen());
    EXPECT_TRUE(window->frame().fillsScreen());
    EXPECT_EQ(window->geometry(), window->screen()->geometry());
    // The controls are laid out for the screen: the status line at its bottom edge.
    EXPECT_EQ(window->clientArea()->height() + 2 * window->frameWidth(),
              window->screen()->geometry().height());
    // At the TV size of the screen's height (margins included), as far as the screen holds it.
    const int screenHeight = window->screen()->geometry().height();
    EXPECT_EQ(window->tvScale(),
              window->placement().fittingScale(TvScale::factorFor(0, true, screenHeight)))
        << screenHeight;
    EXPECT_NEAR(belowStatus(), margin / normalScale * window->tvScale(), 2);

    QTest::keyClick(window.get(), Qt::Key_F11);
    EXPECT_FALSE(window->frame().fullScreen());
    EXPECT_EQ(window->geometry(), before);
    EXPECT_EQ(window->tvScale(), normalScale);
    EXPECT_EQ(belowStatus(), margin);

    QTest::keyClick(window.get(), Qt::Key_F11);
    window->saveVolumeAndPosition();
    DWORD stored = 0;
    JVConfig::readDword("FullScreen", &stored, 7);
    EXPECT_EQ(stored, 1u);

    window.reset();
    start(Skin::kLimits, false);
    EXPECT_TRUE(window->frame().fullScreen());
    EXPECT_EQ(window->geometry(), window->screen()->geometry());
    // Leaving it gives the normal window a first start opens (no place was stored).
    QTest::keyClick(window.get(), Qt::Key_F11);
    EXPECT_EQ(window->geometry(), before);
    window->saveVolumeAndPosition();
    JVConfig::readDword("FullScreen", &stored, 7);
    EXPECT_EQ(stored, 0u);
}
