// The main window's start and list refills on a generated library: N songs in 30 genres, five
// albums an artist, ten songs an album (tags only; the files need not exist). Prints the time
// from the window's construction to its painted lists, the time of a refill of the artist,
// album and song lists after a genre change and after an artist change, and the resident
// memory with the window up. The first start of the data folder, which also installs the
// shipped skins, is timed apart.
//
//   mainwindow-bench SONGS WORK_FOLDER      (QT_QPA_PLATFORM=offscreen without a display)
#include <QApplication>
#include <chrono>
#include <clocale>
#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <string>

#include "bench/support/BenchWindow.h"
#include "bench/support/GeneratedLibrary.h"
#include "library/MusicLib.h"
#include "player/mainwindow/CPlayerDlg.h"
#include "util/AppMessageBox.h"
#include "util/ScriptedPrompter.h"

namespace {

using Clock = std::chrono::steady_clock;

double msSince(Clock::time_point start) {
    return std::chrono::duration<double, std::milli>(Clock::now() - start).count();
}

long residentKb() {
    std::ifstream status("/proc/self/status");
    std::string line;
    while (std::getline(status, line))
        if (line.rfind("VmRSS:", 0) == 0)
            return std::atol(line.c_str() + 6);
    return 0;
}

void settle(CPlayerDlg& window) {
    for (int i = 0; i < 20; i++) QApplication::processEvents();
    (void)window;
}

}  // namespace

int main(int argc, char** argv) {
    if (argc < 3) {
        std::fprintf(stderr, "usage: mainwindow-bench SONGS WORK_FOLDER\n");
        return 2;
    }
    const int songs = std::atoi(argv[1]);
    const std::string work = argv[2];
    setenv("JUKOVANT_CONFIG_DIR", (work + "/config").c_str(), 1);
    setenv("XDG_DATA_HOME", (work + "/data").c_str(), 1);
    if (!std::getenv("DISPLAY"))
        setenv("QT_QPA_PLATFORM", "offscreen", 0);
    Clock::time_point start = Clock::now();
    makeGeneratedLibrary(songs);
    std::printf("library of %d songs made in %.0f ms\n", songs, msSince(start));
    const long before = residentKb();

    QApplication app(argc, argv);
    std::setlocale(LC_NUMERIC, "C");
    ScriptedPrompter prompter({}, 1);
    ScopedPrompter installed(prompter);
    const CPlayerDlg::Options options = benchWindowOptions(work);

    // The first start of a data folder also installs the shipped skins into it; the figure
    // that counts is a start like every later one.
    start = Clock::now();
    {
        CPlayerDlg first(options);
        if (first.OnInitDialog() >= 0)
            return 1;
    }
    std::printf("first start (skins installed) %6.1f ms\n", msSince(start));

    start = Clock::now();
    CPlayerDlg window(options);
    if (window.OnInitDialog() >= 0)
        return 1;
    window.show();
    while (window.controls().songList()->GetCount() == 0 && msSince(start) < 60000)
        QApplication::processEvents(QEventLoop::AllEvents, 5);
    window.repaint();
    const double painted = msSince(start);
    settle(window);
    std::printf("start to painted window   %8.1f ms (%d genres, songs list %d rows)\n", painted,
                window.controls().genreList()->GetCount(),
                window.controls().songList()->GetCount());
    std::printf("resident memory           %8ld kB with the window (%ld kB before Qt)\n",
                residentKb(), before);

    // Each refill as the paints run it: the hooks of the three lists in order.
    auto refill = [&](const char* what, auto change) {
        double worst = 0, total = 0;
        const int rounds = 10;
        for (int i = 0; i < rounds; i++) {
            change(i);
            const Clock::time_point t = Clock::now();
            window.lists().updateArtists();
            window.lists().updateAlbums();
            window.lists().updateSongs();
            window.lists().updateArtists();
            window.lists().updateAlbums();
            window.lists().updateSongs();
            const double ms = msSince(t);
            total += ms;
            worst = std::max(worst, ms);
            settle(window);
        }
        std::printf("refill after %-13s %8.2f ms mean, %.2f ms worst (artists %d, albums %d)\n",
                    what, total / rounds, worst, window.controls().artistList()->GetCount(),
                    window.controls().albumList()->GetCount());
    };
    refill("genre change", [&](int i) {
        window.controls().genreList()->SetCurSel(
            1 + i % (window.controls().genreList()->GetCount() - 1));
        window.lists().OnSelchangeGenres();
    });
    refill("artist change", [&](int i) {
        window.controls().artistList()->SetCurSel(
            1 + i % (window.controls().artistList()->GetCount() - 1));
        window.lists().OnSelchangeArtists();
    });
    refill("' all' genre", [&](int) {
        window.controls().genreList()->SetCurSel(0);
        window.lists().OnSelchangeGenres();
        window.lists().curGenre = "";
    });

    // A search as the pause after the last key runs it, to the lists painted with its result.
    window.search().OnSearchDlg();
    settle(window);
    for (const char* text : {"Song 0001", "artist 00042", "Genre 07", "00012 song 00012",
                             "album", "nothing here"}) {
        double worst = 0, total = 0;
        const int rounds = 5;
        for (int i = 0; i < rounds; i++) {
            window.controls().searchEdit()->setText(text);
            const Clock::time_point t = Clock::now();
            window.search().OnSearchGo();
            window.repaint();
            const double ms = msSince(t);
            total += ms;
            worst = std::max(worst, ms);
            settle(window);
        }
        CString result;
        window.controls().searchLabel()->getText(result);
        std::printf("search %-18s %8.2f ms mean, %.2f ms worst (%s)\n",
                    ("'" + std::string(text) + "'").c_str(), total / rounds, worst,
                    result.c_str());
    }
    return 0;
}
