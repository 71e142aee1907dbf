// The main window laid out at every Text size in windows from the smallest a drag allows up to a
// 1080-line screen: no control gets a size of zero or less, the playlist and the lists keep
// room for their rows, and the lists fill their room with whole rows.
#include <gtest/gtest.h>

#include <QTest>
#include <cmath>

#include "config/CConfigDisplay.h"
#include "player/mainwindow/CPlayerDlg.h"
#include "player/mainwindow/FrameHitTest.h"
#include "player/mainwindow/MainControls.h"
#include "tests/player/mainwindow/WindowHome.h"

namespace {

// The list shows at least rows whole rows, which share out its height: less than a pixel a row
// is left below the last one.
void expectRowsFill(const CSkinListBox& list, int rows, const std::string& where) {
    const int row = list.GetItemHeight();
    const int room = list.height() - list.framePixels();
    ASSERT_GE(row, list.fontRowHeight()) << where;
    EXPECT_GE(room / row, rows) << where;
    EXPECT_LT(room % row, room / row) << "a band is left below the rows " << where;
}

TEST(LayoutAtAnySizeTest, EveryTextSizeFitsEveryWindowSize) {
    WindowHome home;
    CPlayerDlg window(home.options());
    ASSERT_EQ(window.OnInitDialog(), -1);
    window.show();
    const QSize sizes[] = {{FrameHitTest::kMinWidth, FrameHitTest::kMinHeight},
                           {640, 480},
                           {800, 600},
                           {1024, 768},
                           {CPlayerDlg::kDefaultWidth, CPlayerDlg::kDefaultHeight},
                           {1920, 500},
                           {1920, 1080}};
    for (const CConfigDisplay::TextScaleChoice& choice : CConfigDisplay::textScaleChoices()) {
        window.settings().displayPage()->m_textScale = choice.value;
        window.resetControls();
        for (const QSize& size : sizes) {
            window.resize(size);
            const std::string where = std::string(choice.name) + " in " +
                                      std::to_string(size.width()) + "x" +
                                      std::to_string(size.height());
            ASSERT_EQ(window.size(), size) << where;
            MainWindowControls& controls = window.controls();
            const int row = controls.genreList()->fontRowHeight();
            // What was laid out and what the widgets show.
            for (UINT id : {ctl::kGenreList, ctl::kArtistList, ctl::kAlbumList, ctl::kSongList,
                            ctl::kPlaylistList}) {
                const QRect shown = window.control(id)->geometry();
                EXPECT_GT(shown.width(), 0) << id << " " << where;
                const int rows = id == ctl::kPlaylistList ? kMinPlaylistRows : kMinListRows;
                expectRowsFill(*static_cast<CSkinListBox*>(window.control(id)), rows,
                               std::to_string(id) + " " + where);
            }
            EXPECT_GE(window.control(ctl::kPlaylistList)->width(), kMinPlaylistWidthRows * row)
                << where;
            for (UINT id : {ctl::kAlbumArt, ctl::kStatusLabel, ctl::kPositionLabel}) {
                const QRect shown = window.control(id)->geometry();
                EXPECT_TRUE(shown.width() > 0 && shown.height() > 0) << id << " " << where;
                // Inside the window.
                EXPECT_TRUE(window.clientArea()->rect().contains(shown)) << id << " " << where;
            }
            const LayoutResult& layout = window.layoutResult();
            for (const RECT& panel : {layout.playPanel, layout.libraryPanel, layout.albumPanel})
                EXPECT_TRUE(panel.right > panel.left && panel.bottom > panel.top) << where;
            // The Text size holds wherever it fits: a larger window never draws it smaller.
            EXPECT_LE(window.tvScale(), choice.value == 0 ? 1 : choice.value / 100.0) << where;
        }
    }
    // A window large enough draws the Text size as it is; the default one holds the skin's own
    // size, and 150 % as large as its playlist's room allows (1.2 with DejaVu Sans): larger
    // than the skin's size, and one twentieth more would not fit.
    window.resize(1920, 1080);
    window.settings().displayPage()->m_textScale = 150;
    window.resetControls();
    EXPECT_EQ(window.tvScale(), 1.5);
    window.resize(CPlayerDlg::kDefaultWidth, CPlayerDlg::kDefaultHeight);
    const double fitted = window.tvScale();
    EXPECT_GT(fitted, 1);
    EXPECT_LT(fitted, 1.5);
    window.settings().displayPage()->m_textScale = static_cast<int>(std::lround(fitted * 100)) + 5;
    window.resetControls();
    EXPECT_EQ(window.tvScale(), fitted) << "one twentieth more fits too";
    window.settings().displayPage()->m_textScale = CConfigDisplay::kTextScaleAutomatic;
    window.resetControls();
    EXPECT_EQ(window.tvScale(), 1);
}

// The search row takes its height from the lists, which still fill their room beneath it.
TEST(LayoutAtAnySizeTest, ListsUnderTheSearchRowFillTheirRoom) {
    WindowHome home;
    CPlayerDlg window(home.options());
    ASSERT_EQ(window.OnInitDialog(), -1);
    window.show();
    const int before = window.control(ctl::kSongList)->height();
    window.search().OnSearchDlg();
    const QRect songs = window.control(ctl::kSongList)->geometry();
    EXPECT_LT(songs.height(), before);
    expectRowsFill(*window.controls().songList(), kMinListRows, "under the search row");
}

}  // namespace
