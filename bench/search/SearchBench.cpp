// A search at scale, from Enter in the search row to the lists painted with its result, in
// the main window (offscreen without a display) on a library that `library-bench synth`
// made. Beside it, in the same run and on the same songs:
//   - the library's search alone (MusicLib::Search),
//   - the way searches went before: a walk of the tree testing each song's records, then
//     each song found filed on its own (MDatabase::addTitleToTree), and
//   - a floor: a plain substring scan of every song's four texts, folded and laid out
//     beforehand, one string a song.
// Each figure is the median of RUNS (default 5) runs, with the fastest and the median's CPU
// time of this thread beside it (Enter to painted searches on a thread of its own, so its CPU
// figure is the painting's). The first text's first searches, TYPING_MS (default 300) after
// the search row opened, are shown on their own too (what a person meets, before the
// memory of searches is the process's), with the page faults and resident memory. The
// process's memory comes from the program's own allocator, set up as the program sets it up:
// where objects land decides which of them share a cache line.
//
//   search-bench WORK_FOLDER [TEXT...]   (the library in WORK_FOLDER/data/jukovant)
#include <sys/resource.h>
#include <time.h>

#include <QApplication>
#include <QEvent>
#include <algorithm>
#include <chrono>
#include <clocale>
#include <cstdio>
#include <cstdlib>
#include <functional>
#include <string>
#include <thread>
#include <vector>

#include "bench/support/BenchWindow.h"
#include "library/MusicLib.h"
#include "library/SearchWord.h"
#include "player/mainwindow/CPlayerDlg.h"
#include "util/AppMessageBox.h"
#include "util/ScriptedPrompter.h"
#include "util/String.h"
#include "util/TextFold.h"

#ifdef JV_MIMALLOC
#include <mimalloc.h>
#endif

namespace {

using Clock = std::chrono::steady_clock;

double threadCpuMs() {
    timespec t{};
    clock_gettime(CLOCK_THREAD_CPUTIME_ID, &t);
    return double(t.tv_sec) * 1e3 + double(t.tv_nsec) / 1e6;
}

// Counts the events that carry painting along: paints, update requests, queued calls.
class PaintEvents : public QObject {
public:
    size_t seen = 0;

protected:
    bool eventFilter(QObject* watched, QEvent* event) override {
        switch (event->type()) {
            case QEvent::Paint:
            case QEvent::UpdateRequest:
            case QEvent::UpdateLater:
            case QEvent::MetaCall:
                ++seen;
                break;
            default:
                break;
        }
        return QObject::eventFilter(watched, event);
    }
};

struct Figure {
    double median = 0, fastest = 0, cpu = 0;
    std::vector<double> inTurn;  // each run's time, in the order run
    std::vector<long> faults;    // each run's page faults (the process's), in the same order
};

long pageFaults() {
    rusage usage{};
    getrusage(RUSAGE_SELF, &usage);
    return usage.ru_minflt + usage.ru_majflt;
}

// runs runs of work, each after prepare (untimed).
Figure timed(
    int runs, const std::function<void()>& work, const std::function<void()>& prepare = [] {}) {
    std::vector<std::pair<double, double>> taken;
    std::vector<double> inTurn;
    std::vector<long> faults;
    for (int run = 0; run < runs; ++run) {
        prepare();
        const long faulted = pageFaults();
        const double cpu = threadCpuMs();
        const Clock::time_point start = Clock::now();
        work();
        faults.push_back(pageFaults() - faulted);
        taken.emplace_back(std::chrono::duration<double, std::milli>(Clock::now() - start).count(),
                           threadCpuMs() - cpu);
        inTurn.push_back(taken.back().first);
    }
    std::sort(taken.begin(), taken.end());
    return Figure{taken[taken.size() / 2].first, taken.front().first,
                  taken[taken.size() / 2].second, std::move(inTurn), std::move(faults)};
}

// The process's resident memory now and at its peak, in MB.
std::string resident() {
    long now = 0, peak = 0;
    if (FILE* status = std::fopen("/proc/self/status", "r")) {
        char line[256];
        while (std::fgets(line, sizeof line, status)) {
            std::sscanf(line, "VmRSS: %ld kB", &now);
            std::sscanf(line, "VmHWM: %ld kB", &peak);
        }
        std::fclose(status);
    }
    return std::to_string(now / 1024) + " MB resident, peak " + std::to_string(peak / 1024) + " MB";
}

void print(const char* what, const Figure& f, const std::string& note = "") {
    std::printf("  %-38s %7.1f ms median, %7.1f ms fastest, %7.1f ms CPU%s\n", what, f.median,
                f.fastest, f.cpu, note.c_str());
}

// Every song's title records in the order of the search's walk (every genre, artist and
// album other than " all", then the album's titles).
std::vector<int> walkedTitles(MDatabase& db) {
    std::vector<int> titles;
    auto nonAll = [](const MList& list, const std::function<void(const MRecord&)>& visit) {
        for (MListIter it(list); it.more();) {
            const MRecord r = it.next();
            if (r.labelView() != MDatabase::kAll)
                visit(r);
        }
    };
    nonAll(db.genres(), [&](const MRecord& genre) {
        nonAll(MList(genre), [&](const MRecord& artist) {
            nonAll(MList(artist), [&](const MRecord& album) {
                for (MListIter it{MList(album)}; it.more();) titles.push_back(it.next().offset);
            });
        });
    });
    return titles;
}

// The search as it went before, for one word or several (every word tested on each song).
int searchTheOldWay(MDatabase& db, const std::vector<int>& titles, const CString& text) {
    std::vector<SearchWord> words;
    for (int i = 1; i <= String::fieldCount(text, " "); ++i)
        words.emplace_back(String::field(text, " ", i));
    MDatabase result;
    result.clear(TRUE);
    result.store->reserve(db.store->getUsed());
    std::string_view texts[4];
    for (int title : titles) {
        bool every = words[0].foundIn(*db.store, title, texts);
        for (size_t k = 1; every && k < words.size(); ++k) every = words[k].foundInTexts(texts);
        if (every)
            result.addTitleToTree(MRecord(&db.store, title));
    }
    return result.songCount;
}

}  // namespace

int main(int argc, char** argv) {
    if (argc < 2) {
        std::fprintf(stderr, "usage: search-bench WORK_FOLDER [TEXT...]\n");
        return 2;
    }
#ifdef JV_MIMALLOC
    mi_option_set(mi_option_abandoned_page_decommit, 1);
    std::printf("memory from mimalloc %d\n", mi_version());
#else
    std::printf("memory from the C library's allocator\n");
#endif
    const std::string work = argv[1];
    std::vector<std::string> texts(argv + 2, argv + argc);
    if (texts.empty())
        texts = {"o", "night", "hunter", "blue 17", "night o", "café", "e", "zzz"};
    const char* runsText = std::getenv("RUNS");
    const int runs = std::clamp(runsText ? std::atoi(runsText) : 5, 1, 100);
    // How long the person types before Enter, after the search row opens.
    const char* typingText = std::getenv("TYPING_MS");
    const int typingMs = std::clamp(typingText ? std::atoi(typingText) : 300, 0, 60000);
    setenv("JUKOVANT_CONFIG_DIR", (work + "/config").c_str(), 1);
    setenv("XDG_DATA_HOME", (work + "/data").c_str(), 1);
    if (!std::getenv("DISPLAY"))
        setenv("QT_QPA_PLATFORM", "offscreen", 0);

    QApplication app(argc, argv);
    std::setlocale(LC_NUMERIC, "C");
    ScriptedPrompter prompter({}, 1);
    ScopedPrompter installed(prompter);
    const CPlayerDlg::Options options = benchWindowOptions(work);
    CPlayerDlg window(options);
    if (window.OnInitDialog() >= 0)
        return 1;
    window.show();
    auto settle = [] {
        for (int i = 0; i < 20; i++) QApplication::processEvents();
    };
    // A list refilled skips its paint and has itself and the list below it repainted, one
    // paint at a time, as events: the lists are painted once events of painting have stopped
    // coming.
    PaintEvents painting;
    app.installEventFilter(&painting);
    auto listsPainted = [&] {
        const Clock::time_point giveUp = Clock::now() + std::chrono::seconds(30);
        size_t before = 0;
        do {
            before = painting.seen;
            QApplication::processEvents();
        } while (painting.seen != before && Clock::now() < giveUp);
    };
    settle();
    mdb::MusicLib& lib = window.musicLib();
    double load[1] = {0};
    std::printf("%d songs, %u cores, load average %.1f\n", lib.library().songCount,
                std::thread::hardware_concurrency(), getloadavg(load, 1) == 1 ? load[0] : 0.0);
    if (lib.library().songCount == 0)
        return 1;
    // The whole library, kept while the shown one is narrowed.
    MDatabase whole;
    whole.takeView(lib.library());
    const std::vector<int> titles = walkedTitles(whole);
    std::vector<std::string> folded;
    folded.reserve(titles.size());
    const SearchWord any{CString()};
    for (int title : titles) {
        std::string_view values[4];
        any.foundIn(*whole.store, title, values);
        std::string song;
        for (const std::string_view value : values) song += TextFold::fold(value) + '\0';
        folded.push_back(std::move(song));
    }

    // The search row opens a moment before Enter, as a person types.
    const Clock::time_point opening = Clock::now();
    window.search().OnSearchDlg();
    settle();
    std::printf("search row opened in %.1f ms\n",
                std::chrono::duration<double, std::milli>(Clock::now() - opening).count());
    std::this_thread::sleep_for(std::chrono::milliseconds(typingMs));
    std::printf("after the row opened: %s\n", resident().c_str());
    bool firstText = true;
    for (const std::string& text : texts) {
        const Figure painted = timed(
            runs,
            [&] {
                window.search().OnSearchGo();
                listsPainted();
            },
            [&] {
                window.controls().searchEdit()->setText(QString::fromStdString(text));
                settle();
            });
        CString shown;
        window.controls().searchLabel()->getText(shown);
        std::printf("'%s': %s\n", text.c_str(), shown.c_str());
        print("Enter to the lists painted", painted);
        if (firstText) {
            // What a person meets: the searches right after the row opened, before any
            // other work of this bench.
            std::printf("  first searches after the row opened: ");
            for (size_t run = 0; run < painted.inTurn.size() && run < 3; ++run)
                std::printf("%s%.1f ms (%ld faults)", run ? ", " : "", painted.inTurn[run],
                            painted.faults[run]);
            std::printf("; then %s\n", resident().c_str());
            firstText = false;
        }
        int found = 0;
        const Figure alone =
            timed(runs, [&] { found = lib.findInWholeLibrary(text.c_str()).count; });
        print("the library's search alone", alone);
        int before = 0;
        const Figure old =
            timed(runs, [&] { before = searchTheOldWay(whole, titles, text.c_str()); });
        print("before: walk, then file one by one", old,
              "  (" + std::to_string(before) + " songs)");
        std::vector<std::string> words;
        for (int i = 1; i <= String::fieldCount(text.c_str(), " "); ++i)
            words.push_back(TextFold::fold(String::field(text.c_str(), " ", i).c_str()));
        int scanned = 0;
        const Figure floor = timed(runs, [&] {
            scanned = 0;
            for (const std::string& song : folded) {
                bool every = true;
                for (const std::string& w : words)
                    every = every && song.find(w) != std::string::npos;
                scanned += every;
            }
        });
        print(
            "floor: a plain scan of folded texts", floor,
            "  (" + std::to_string(scanned) + " songs; the search " + std::to_string(found) + ")");
        settle();
    }
    window.search().OnNoSearchDlg();
    settle();
    whole.dirty = 0;
    lib.library().dirty = 0;
    return 0;
}
