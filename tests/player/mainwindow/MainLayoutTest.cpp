// Placement of the main window's controls from the skin's numbers, and the background layers.
#include "player/MainLayout.h"

#include <gtest/gtest.h>

#include "player/MainControls.h"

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
