// Placement of the main window's controls from the skin's numbers, and the background layers.
#include "player/mainwindow/MainLayout.h"

#include <gtest/gtest.h>

#include <functional>

#include "player/mainwindow/MainControls.h"

namespace {

LayoutInput input() {
    LayoutInput in;
    in.clientWidth = 1000;
    in.clientHeight = 700;
    in.borderWidth = 6;
    in.borderHorz = 8;
    in.borderVert = 8;
    in.borderPanel = 10;
    in.controlBoxWidth = 440;
    in.controlBoxHeight = 300;
    in.titleHeight = 24;
    in.rowHeight = 28;
    in.positionTextWidth = 120;
    in.logoBitmap = SIZE{261, 40};
    in.sizes[ctl::kMenuButton] = SIZE{40, 40};
    in.sizes[ctl::kLogoButton] = SIZE{300, 40};
    in.sizes[ctl::kExitButton] = SIZE{40, 44};
    in.sizes[ctl::kMaximizeButton] = SIZE{40, 40};
    in.sizes[ctl::kRestoreButton] = SIZE{40, 60};
    in.sizes[ctl::kMinimizeButton] = SIZE{40, 40};
    in.sizes[ctl::kStopButton] = SIZE{76, 76};
    in.boxOffsets[ctl::kStopButton] = POINT{96, 12};
    return in;
}

int width(const RECT& r) {
    return r.right - r.left;
}

TEST(MainLayoutTest, TitleRowControlBoxAndStatusRow) {
    const LayoutResult out = placeControls(input());
    // The logo is centred by its bitmap's width, not its button's; the row is as high as
    // the tallest title button (restore does not count).
    EXPECT_EQ(out.places.at(ctl::kLogoButton).rect.left, 1000 / 2 - 261 / 2);
    EXPECT_EQ(out.topHeight, 44 + 6);
    EXPECT_EQ(out.places.at(ctl::kExitButton).rect.left, 1000 - 40 - 6);
    EXPECT_EQ(out.places.at(ctl::kMaximizeButton).rect.left, 954 - 40 - 2);
    EXPECT_EQ(out.places.at(ctl::kRestoreButton).rect.left, 912);
    EXPECT_EQ(out.places.at(ctl::kMinimizeButton).rect.left, 912 - 40 - 2);
    EXPECT_EQ(out.px, 16);
    EXPECT_EQ(out.py, 60);
    EXPECT_EQ(out.places.at(ctl::kStopButton).rect.left, 16 + 96);
    EXPECT_EQ(out.places.at(ctl::kStopButton).rect.top, 60 + 12);

    const RECT art = out.places.at(ctl::kAlbumArt).rect;
    EXPECT_EQ(art.left, 1000 - 10 - 6 - 300);
    EXPECT_EQ(width(art), 300);
    const Placement playlist = out.places.at(ctl::kPlaylistList);
    EXPECT_EQ(playlist.rect.left, 16 + 440 + 8);
    EXPECT_EQ(playlist.labelHeight, 24);
    EXPECT_EQ(playlist.rect.top, 60 + 24);
    EXPECT_EQ(playlist.rect.bottom, 60 + 300);
    EXPECT_EQ(width(playlist.rect), art.left - 2 * 10 - playlist.rect.left - 8);

    const int statusY = 700 - 28 - 10 - 6;
    EXPECT_EQ(out.places.at(ctl::kPositionLabel).rect.top, statusY);
    EXPECT_EQ(width(out.places.at(ctl::kPositionLabel).rect), 120);
    EXPECT_EQ(out.places.at(ctl::kStatusLabel).rect.left, 16 + 120 + 8);
    EXPECT_EQ(width(out.places.at(ctl::kStatusLabel).rect), 1000 - 120 - 2 * 16 - 8);
}

TEST(MainLayoutTest, LibraryColumnsShareTheWidthAndSongsTakeTheRest) {
    struct Case {
        bool hideGenre;
        double genre, artist, album;
    };
    for (const Case c :
         {Case{false, .25, .25, .25}, Case{true, .25, .25, .25}, Case{false, .1, .3, .2}}) {
        LayoutInput in = input();
        in.hideGenre = c.hideGenre;
        in.genreFraction = c.genre;
        in.artistFraction = c.artist;
        in.albumFraction = c.album;
        const LayoutResult out = placeControls(in);
        const int libW = 1000 - 3 * 8 - 2 * 16;
        EXPECT_EQ(out.libraryWidth, libW);
        const RECT genres = out.places.at(ctl::kGenreList).rect;
        const RECT artists = out.places.at(ctl::kArtistList).rect;
        const RECT albums = out.places.at(ctl::kAlbumList).rect;
        const RECT songs = out.places.at(ctl::kSongList).rect;
        const int genreW = c.hideGenre ? 0 : static_cast<int>(libW * c.genre);
        EXPECT_EQ(width(genres), genreW);
        // A hidden genre column takes neither room nor gap.
        EXPECT_EQ(artists.left, c.hideGenre ? 16 : 16 + genreW + 8);
        EXPECT_EQ(albums.left, artists.right + 8);
        EXPECT_EQ(songs.left, albums.right + 8);
        EXPECT_EQ(songs.right, 1000 - 10 - 6);
        EXPECT_DOUBLE_EQ(out.songsFraction, 1 - (c.album + c.artist + (c.hideGenre ? 0 : c.genre)));
        const int libY = 60 + 300 + 2 * 10 + 8;
        EXPECT_EQ(out.libraryTop, libY);
        EXPECT_EQ(genres.top, libY + 24);
        EXPECT_EQ(out.listHeight, (700 - 28 - 10 - 6) - libY - 24 - 8);
    }
    // With three quarters the songs get what truncation leaves: libW - 3 * trunc(libW / 4).
    LayoutInput in = input();
    in.clientWidth = 1003;
    const LayoutResult out = placeControls(in);
    const int libW = out.libraryWidth;
    EXPECT_EQ(width(out.places.at(ctl::kSongList).rect), libW - 3 * (libW / 4));
}

// The lists take all their room, whatever their rows' height: no band stays empty between
// their last row and the status line (their rows share it out), nor under the playlist.
TEST(MainLayoutTest, ListsTakeAllTheirRoomDownToTheStatusLine) {
    LayoutInput in = input();
    in.listRowHeight = 29;
    in.listFrame = 4;
    const LayoutResult out = placeControls(in);
    const int room = (700 - 28 - 10 - 6) - (60 + 300 + 2 * 10 + 8) - 24 - 8;
    EXPECT_EQ(out.listRoom, room);
    EXPECT_EQ(out.listHeight, room);
    for (UINT id : {ctl::kGenreList, ctl::kSongList}) {
        const RECT r = out.places.at(id).rect;
        EXPECT_EQ(r.bottom - r.top, room) << id;
        EXPECT_EQ(r.bottom, out.statusTop - 8) << id;
    }
    // The playlist keeps its top under its title and reaches the control box's bottom; the
    // status line stays at the bottom.
    const RECT playlist = out.places.at(ctl::kPlaylistList).rect;
    EXPECT_EQ(playlist.top, 60 + 24);
    EXPECT_EQ(playlist.bottom, 60 + 300);
    EXPECT_EQ(out.places.at(ctl::kStatusLabel).rect.top, 700 - 28 - 10 - 6);
}

// The layout of a skin with every length and font height times the factor, in a window of a
// size of its own: the skin of the default one (a control box of 440 x 262, rows of 29).
LayoutInput skinAt(double factor, int width, int height) {
    auto at = [factor](int length) { return static_cast<int>(length * factor + 0.5); };
    LayoutInput in;
    in.clientWidth = width;
    in.clientHeight = height;
    in.borderWidth = at(6);
    in.borderHorz = in.borderVert = at(8);
    in.borderPanel = at(10);
    in.controlBoxWidth = at(440);
    in.controlBoxHeight = at(262);
    in.titleHeight = at(28);
    in.rowHeight = at(31);
    in.positionTextWidth = at(179);
    in.listRowHeight = at(29);
    in.logoBitmap = SIZE{at(261), at(40)};
    for (UINT id : {ctl::kMenuButton, ctl::kExitButton, ctl::kMaximizeButton, ctl::kMinimizeButton})
        in.sizes[id] = SIZE{at(44), at(44)};
    return in;
}

TEST(MainLayoutTest, TheSkinIsDrawnAsLargeAsTheWindowHolds) {
    const struct {
        double wanted;
        int width, height;
        double drawn;
    } cases[] = {
        {1.0, 1100, 780, 1.0},   // the default window holds the skin's own size
        {1.7, 1920, 1080, 1.7},  // a maximized window on a 1080-line screen holds the TV size
        {1.5, 1100, 780, 1.20},  // Text size 150 % in the default window: the playlist's room
        {2.0, 1100, 780, 1.20}, {1.0, 800, 600, 0.85},  // a small window draws the skin smaller
        {1.0, 500, 400, 0.5},  // and the smallest window at the least factor
        {4.0, 500, 400, 0.5},   {1.0, 1920, 420, 0.80},  // a low one: the lists' three rows
    };
    for (const auto& c : cases) {
        auto inputAt = [&c](double factor) { return skinAt(factor, c.width, c.height); };
        const double drawn = fittingScale(c.wanted, 0.5, inputAt);
        EXPECT_NEAR(drawn, c.drawn, 1e-9) << c.wanted << " " << c.width << "x" << c.height;
        // What is drawn fits; a twentieth more would not (unless it is what was wanted).
        const LayoutInput in = inputAt(drawn);
        EXPECT_TRUE(layoutFits(in, placeControls(in)) || drawn == 0.5);
        if (drawn < c.wanted) {
            const LayoutInput more = inputAt(drawn + 0.05);
            EXPECT_FALSE(layoutFits(more, placeControls(more))) << c.width << "x" << c.height;
        }
    }
}

TEST(MainLayoutTest, ALayoutFitsOnlyWithRoomInEveryPanel) {
    // The default window at the skin's own size fits; each change below takes one panel's room.
    const LayoutInput fine = skinAt(1, 1100, 780);
    ASSERT_TRUE(layoutFits(fine, placeControls(fine)));
    const struct {
        const char* what;
        std::function<void(LayoutInput&)> change;
    } cases[] = {
        {"the playlist as narrow as four rows are high",
         [](LayoutInput& in) { in.clientWidth = 770 + 4 * 29; }},
        {"two rows in the library lists",
         [](LayoutInput& in) { in.clientHeight = 419 + 2 * 29 + 20; }},
        {"a control box as high as the playlist's title",
         [](LayoutInput& in) { in.controlBoxHeight = in.titleHeight + 2 * 29; }},
        {"the status line wider than the window",
         [](LayoutInput& in) { in.positionTextWidth = 1200; }},
    };
    for (const auto& c : cases) {
        LayoutInput in = fine;
        c.change(in);
        EXPECT_FALSE(layoutFits(in, placeControls(in))) << c.what;
    }
    // A hidden genres column does not count.
    LayoutInput hidden = fine;
    hidden.hideGenre = true;
    hidden.genreFraction = 0;
    EXPECT_TRUE(layoutFits(hidden, placeControls(hidden)));
}

TEST(MainLayoutTest, EmptyControlBoxPutsItsControlsAtItsCorner) {
    LayoutInput in = input();
    in.controlBoxWidth = in.controlBoxHeight = 0;
    in.boxOffsets[ctl::kStopButton] = POINT{};
    const LayoutResult out = placeControls(in);
    EXPECT_EQ(out.places.at(ctl::kStopButton).rect.left, out.px);
    EXPECT_EQ(out.places.at(ctl::kStopButton).rect.top, out.py);
    EXPECT_EQ(width(out.places.at(ctl::kAlbumArt).rect), 0);
}

TEST(MainLayoutTest, LayerModes) {
    // main type, background type -> mode
    EXPECT_EQ(mainLayerMode(-1, 1), 1);
    EXPECT_EQ(mainLayerMode(-1, 7), 0);
    EXPECT_EQ(mainLayerMode(2, 1), 2);
    EXPECT_EQ(mainLayerMode(3, 1), 3);
    EXPECT_EQ(mainLayerMode(4, 1), 0);
    EXPECT_EQ(mainLayerMode(0, 1), 0);
    // Panels know no copied mode: 2 stretches.
    EXPECT_EQ(panelLayerMode(1), 1);
    EXPECT_EQ(panelLayerMode(2), 0);
    EXPECT_EQ(panelLayerMode(3), 3);
    EXPECT_EQ(panelLayerMode(-1), 0);

    const LayoutResult out = placeControls(input());
    const auto layers = backgroundLayers(out, RECT{-2, -2, 1002, 702}, 1, 3);
    ASSERT_EQ(layers.size(), 5u);
    EXPECT_STREQ(layers[0].bitmap, "BackgroundMain.bmp");
    EXPECT_EQ(layers[0].rect.left, 1);
    EXPECT_EQ(layers[0].rect.bottom, 705);
    EXPECT_EQ(layers[1].mode, 3);
    EXPECT_EQ(layers[1].rect.right, out.places.at(ctl::kPlaylistList).rect.right + 10);
    EXPECT_EQ(layers[3].rect.left, layers[1].rect.right + 8);
    EXPECT_EQ(layers[4].mode, 2);
    EXPECT_EQ(layers[4].rect.right, out.px + 440);
}

}  // namespace
