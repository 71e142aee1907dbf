// The main window started on a settings store full of garbage: column shares that are huge,
// negative, no number, or that leave the songs no room together, window corners and states out
// of range, an unknown text size and a volume past 100. Every list lands inside the client
// area with a width of its own, what was refused is logged once, and the defaults are used.
#include <gtest/gtest.h>

#include <QApplication>
#include <algorithm>
#include <string>
#include <utility>
#include <vector>

#include "player/mainwindow/CPlayerDlg.h"
#include "player/mainwindow/MainControls.h"
#include "player/playback/PlaybackLoop.h"
#include "tests/player/mainwindow/WindowHome.h"
#include "tests/support/LogCapture.h"
#include "util/RegistryKey.h"
#include "util/SettingRanges.h"
#include "util/SettingsNames.h"

namespace {

// One start of the window: texts are stored as strings and dwords as DWORDs before the window is
// made. lines must hold exactly the "Settings: " lines that start logs, in any order; an empty
// list means nothing may be refused.
struct Case {
    const char* what;
    std::vector<std::pair<const char*, const char*>> texts;
    std::vector<std::pair<const char*, DWORD>> dwords;
    // The log lines that say what was refused, each written once.
    std::vector<std::string> lines;
};

// The tail shared by the refusals of a single column share. Both bounds and the .25 are matched as
// text, so a change of the range or its wording has to be made here too.
const char* const kShareRange = "is out of range (0.005..0.99); .25 is used";

// Builds the whole expected line. shown is what the log prints after the equals sign, so text
// values are passed with their quotes: "-5" for LibArtistsWidth ends up as LibArtistsWidth = "-5"
// is out of range, and so on.
std::string refused(const char* name, const char* shown) {
    return std::string("Settings: ") + name + " = " + shown + " " + kShareRange;
}

const Case kCases[] = {
    {"shares huge, negative and nan",
     {{"LibGenresWidth", "1e308"}, {"LibArtistsWidth", "-5"}, {"LibAlbumsWidth", "nan"}},
     {},
     {refused("LibGenresWidth", "\"1e308\""), refused("LibArtistsWidth", "\"-5\""),
      refused("LibAlbumsWidth", "\"nan\"")}},
    {"shares infinite, zero and text",
     {{"LibGenresWidth", "inf"}, {"LibArtistsWidth", "0"}, {"LibAlbumsWidth", "wide"}},
     {},
     {refused("LibGenresWidth", "\"inf\""), refused("LibArtistsWidth", "\"0\""),
      refused("LibAlbumsWidth", "\"wide\"")}},
    {"two shares of 0.99",
     {{"LibGenresWidth", "0.99"}, {"LibArtistsWidth", "0.99"}},
     {},
     {"Settings: LibGenresWidth + LibArtistsWidth + LibAlbumsWidth = 2.23 leave the songs no "
      "room (at most 0.995); .25, .25 and .25 are used"}},
    {"genres hidden, the other two too wide",
     {{"LibGenresWidth", "0.9"}, {"LibArtistsWidth", "0.6"}, {"LibAlbumsWidth", "0.6"}},
     {{"HideGenre", 1}},
     {"Settings: LibArtistsWidth + LibAlbumsWidth = 1.2 leave the songs no room (at most "
      "0.995); .25, .25 and .25 are used"}},
    {"a hidden genres column's share does not count",
     {{"LibGenresWidth", "0.9"}, {"LibArtistsWidth", "0.4"}, {"LibAlbumsWidth", "0.4"}},
     {{"HideGenre", 1}},
     {}},
    {"corners, states, text size and volume",
     {},
     {{"TopLeftx", 0x80000000},
      {"TopLefty", 0xFFFFFFFF},
      {"BottomRightx", 0x7FFFFFFF},
      {"BottomRighty", 40000},
      {"Maximized", 5},
      {"FullScreen", 0xFFFFFFFF},
      {"HideGenre", 4294967295},
      {"TextScale", 137},
      {"Volume", 500}},
     {"Settings: TopLeftx = -2147483648 is out of range (-32768..32767); 0 is used",
      "Settings: BottomRightx = 2147483647 is out of range (-32768..32767); 0 is used",
      "Settings: BottomRighty = 40000 is out of range (-32768..32767); 0 is used",
      "Settings: Maximized = 5 is out of range (0..1); 0 is used",
      "Settings: FullScreen = 4294967295 is out of range (0..1); 0 is used",
      "Settings: HideGenre = 4294967295 is out of range (0..1); 0 is used",
      "Settings: TextScale = 137 is none of 0, 100, 125, 150, 175, 200; 0 is used",
      "Settings: Volume = 500 is out of range (0..100); 75 is used"}},
};

TEST(SettingRangesWindowTest, GarbageSettingsLeaveEveryListInsideTheWindow) {
    for (const Case& c : kCases) {
        SCOPED_TRACE(c.what);
        // What has been reported is remembered beyond a single window, so it is cleared for each
        // case; otherwise a line logged earlier could be missing here.
        SettingRanges::forgetReports();
        WindowHome home;
        {
            // The key lives in a block of its own, so it is closed before the window reads the
            // settings.
            RegistryKey key(HKEY_LOCAL_MACHINE, kSettingsKey, FALSE);
            for (const auto& [name, value] : c.texts) key.writeString(name, value);
            for (const auto& [name, value] : c.dwords) key.writeDWORD(name, value);
        }
        // Starts before the window is constructed, so that refusals logged by the constructor or
        // the first layout are caught as well.
        testsupport::LogCapture log;
        CPlayerDlg window(home.options());
        ASSERT_EQ(window.OnInitDialog(), -1);
        window.show();
        // A second layout reads the settings again: still one line each.
        window.resize(window.width() + 40, window.height() + 30);
        QApplication::processEvents();

        // rect() and not geometry(): the lists' places are compared in the client area's own
        // coordinates, which start at 0,0.
        const QRect client = window.clientArea()->rect();
        ASSERT_FALSE(client.isEmpty());
        MainWindowControls& controls = window.controls();
        std::vector<std::pair<const char*, QWidget*>> lists = {
            {"artists", controls.artistList()},
            {"albums", controls.albumList()},
            {"songs", controls.songList()},
            {"playlist", controls.playlistList()}};
        // A hidden genres list has no place to check. In the last case HideGenre is refused and 0
        // is used, so the list counts again.
        if (controls.genreList()->isVisibleTo(&window))
            lists.emplace_back("genres", controls.genreList());
        for (const auto& [name, list] : lists) {
            const QRect place = list->geometry();
            EXPECT_GT(place.width(), 0) << name;
            EXPECT_GT(place.height(), 0) << name;
            EXPECT_TRUE(client.contains(place)) << name << " at " << place.x() << "," << place.y()
                                                << " " << place.width() << "x" << place.height();
        }
        // Both sides are sorted because the order of the refusals does not matter. Duplicates stay
        // in, so a line logged twice fails the comparison.
        std::vector<std::string> refusals = log.linesStarting("Settings: ");
        std::vector<std::string> wanted = c.lines;
        std::sort(wanted.begin(), wanted.end());
        std::sort(refusals.begin(), refusals.end());
        EXPECT_EQ(refusals, wanted);
        // Shows that the capture works and a layout was logged; without it, a case that expects no
        // refusals would also pass on an empty log.
        EXPECT_FALSE(log.linesStarting("places: genres=").empty());
        EXPECT_EQ(controls.volumeSlider()->getPos(), PlaybackLoop::kDefaultVolume);
        // Maximized = 5 and FullScreen = 4294967295 are not zero, so code that only tested them
        // for truth would fail here.
        EXPECT_FALSE(window.windowState() & (Qt::WindowMaximized | Qt::WindowFullScreen));
    }
}

}  // namespace
