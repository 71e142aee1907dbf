// Where the time of a library rebuild goes, and what loading the library costs.
//
//   library-bench phases MUSIC_FOLDER DATA_FOLDER   the rebuild's steps, timed one by one
//   library-bench load DATA_FOLDER                  loading the database, as a start does
//   library-bench synth DATA_FOLDER N               saves a database of N made-up songs, added
//                                                   out of path order (the folder is made)
//   library-bench grow DATA_FOLDER N                loads that database and adds N more songs
//                                                   whose paths fall between those there, in
//                                                   path order, as a search for new files does
//   library-bench query DATA_FOLDER                 search and list filling on a loaded library
//   library-bench search DATA_FOLDER TEXT COUNT     one search repeated, for a profiler
//   library-bench rebuild MUSIC_FOLDER DATA_FOLDER THREADS   a Complete Rebuild
//   library-bench newscan MUSIC_FOLDER DATA_FOLDER  "Search for new/modified files" with
//                                                   nothing changed, beside the walk alone
//   library-bench tags MUSIC_FOLDER EXT ROUNDS      the tag reads alone of the files named
//                                                   *.EXT, on this thread, ROUNDS times over
//
// Settings and log stay where the environment puts them (the run script points them into
// its work folder).
#include <sys/resource.h>
#include <time.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <fstream>
#include <string>
#include <thread>
#include <vector>

#include "JVTag/JVTag.h"
#include "library/FolderWalk.h"
#include "library/MusicLib.h"
#include "library/ScanSummary.h"
#include "platform/Paths.h"
#include "util/FileUtil.h"
#include "util/Logger.h"
#include "util/String.h"

namespace {

using Clock = std::chrono::steady_clock;

double msSince(Clock::time_point start) {
    return std::chrono::duration<double, std::milli>(Clock::now() - start).count();
}

// CPU time of the calling thread in ms: on a loaded machine it shows a step's own cost where
// the wall clock also counts the waits for a core.
double threadCpuMs() {
    timespec t{};
    clock_gettime(CLOCK_THREAD_CPUTIME_ID, &t);
    return 1000.0 * static_cast<double>(t.tv_sec) + static_cast<double>(t.tv_nsec) / 1e6;
}

// The page faults of this process so far that the system met without reading a disk.
long minorFaults() {
    rusage usage{};
    getrusage(RUSAGE_SELF, &usage);
    return usage.ru_minflt;
}

// The audio files under music, as a scan's walk finds them.
void walkAlone(const CString& music, const CStringArray& exclusions, CStringArray& found) {
    CStringList extensions;
    JVTag::getExtensions(extensions);
    mdb::FolderWalk::Setup setup;
    setup.exclusions = &exclusions;
    setup.extensions = &extensions;
    UnreadableFolders unreadable;
    mdb::FolderWalk(std::move(setup), unreadable).walk(music, found);
}

// A scan of folders on this thread; its summary.
CString scanned(mdb::MusicLib& lib, const CStringArray& folders, const CStringArray& exclusions,
                mdb::ScanKind kind) {
    mdb::ScanRequest request;
    String::copyArray(request.folders, folders);
    String::copyArray(request.exclusions, exclusions);
    request.kind = kind;
    return mdb::ScanSummary::text(lib.scan(request));
}

// Resident memory of this process in kB, now (VmRSS) or at its peak (VmHWM).
long residentKb(const char* field = "VmRSS:") {
    std::ifstream status("/proc/self/status");
    std::string line;
    while (std::getline(status, line)) {
        if (line.rfind(field, 0) == 0)
            return std::atol(line.c_str() + std::strlen(field));
    }
    return 0;
}

int phases(const CString& music, const CString& data) {
    mdb::MusicLib lib;
    lib.setDbLocation(data);
    lib.library().clear(TRUE);
    CStringArray folders;
    folders.Add(music);
    CStringArray exclusions;
    exclusions.Add(music + "/Excluded");

    Clock::time_point start = Clock::now();
    CStringArray found;
    walkAlone(music, exclusions, found);
    const double walk = msSince(start);

    start = Clock::now();
    std::vector<SongPtr> songs;
    songs.reserve(static_cast<size_t>(found.GetSize()));
    for (int i = 0; i < found.GetSize(); ++i)
        songs.push_back(mdb::MusicLib::createSongFromFile(found[i]));
    const double tags = msSince(start);

    start = Clock::now();
    const double addCpuStart = threadCpuMs();
    lib.library().beginBatch();
    for (int i = 0; i < found.GetSize(); ++i) {
        if (songs[static_cast<size_t>(i)]->get("FILE", FALSE).IsEmpty())
            songs[static_cast<size_t>(i)]->set("FILE", found[i]);
        lib.addSongToDb(nullptr, songs[static_cast<size_t>(i)], found[i]);
    }
    lib.library().endBatch();
    const double add = msSince(start);
    const double addCpu = threadCpuMs() - addCpuStart;

    start = Clock::now();
    lib.writeDb();
    const double write = msSince(start);

    std::printf("files found       %d\n", found.GetSize());
    std::printf("file walk         %8.1f ms\n", walk);
    std::printf("tag reading       %8.1f ms  (%.1f us a file)\n", tags,
                found.GetSize() ? 1000.0 * tags / found.GetSize() : 0.0);
    std::printf("adding to library %8.1f ms  (%.1f ms CPU)\n", add, addCpu);
    std::printf("writing the files %8.1f ms\n", write);
    std::printf("store             %d bytes, file list %d entries\n",
                lib.library().store->getUsed(), lib.library().files.getSize());
    return 0;
}

int load(const CString& data) {
    const long before = residentKb();
    mdb::MusicLib lib;
    lib.setDbLocation(data);
    const Clock::time_point start = Clock::now();
    const double cpuStart = threadCpuMs();
    lib.library().clear(TRUE);
    lib.readDb();
    const double read = msSince(start);
    const double readCpu = threadCpuMs() - cpuStart;
    const Clock::time_point counted = Clock::now();
    const CString statistics = lib.countStatistics();
    const double count = msSince(counted);
    const long after = residentKb();
    const int songs = lib.library().songCount;
    std::printf("load              %8.1f ms  (%.1f ms CPU; %d songs)\n", read, readCpu, songs);
    std::printf("statistics        %8.1f ms  %s\n", count, statistics.c_str());
    std::printf("store             %d bytes (%.0f a song)\n", lib.library().store->getUsed(),
                songs ? double(lib.library().store->getUsed()) / songs : 0.0);
    std::printf("resident memory   +%ld kB after loading (%.0f bytes a song), peak +%ld kB\n",
                after - before, songs ? 1024.0 * double(after - before) / songs : 0.0,
                residentKb("VmHWM:") - before);
    return 0;
}

// Made-up song i with the generator's shape: 10 songs an album, 3 albums an artist, 12
// genres. Its path puts the songs of one artist together, in an order that is not i's.
SongPtr madeUpSong(int i) {
    const char* const words[] = {"Björk",  "Sigur", "Night", "Blue", "Quartet", "Live",
                                 "Dreams", "Café",  "Rain",  "Love", "Hunter",  "Track"};
    const int album = i / 10;
    const int artist = album / 3;
    SongPtr song(new CSong);
    CString text;
    text.Format("Genre %d", artist % 12);
    song->set("TCON", text);
    text.Format("%s %s %d", words[artist % 12], words[(artist / 12) % 12], artist);
    song->set("TPE1", text);
    text.Format("%s %s %d", words[(album * 7) % 12], words[(album * 5) % 12], album);
    song->set("TALB", text);
    text.Format("%s %s %d", words[(i * 3) % 12], words[(i * 11) % 12], i);
    song->set("TIT2", text);
    text.Format("%d", i % 10 + 1);
    song->set("TRCK", text);
    text.Format("%d", 1960 + album % 60);
    song->set("TYER", text);
    song->set("TLEN", "187000");
    text.Format("/music/Genre %d/Artist %d/Album %d/%02d Song %d.ogg", artist % 12, artist, album,
                i % 10 + 1, i);
    song->set("FILE", text);
    return song;
}

// Saves the library of lib in its data folder: false, with the reason, when it was not.
bool saved(mdb::MusicLib& lib, const CString& data) {
    lib.writeDb();
    if (!lib.lastSaveFailed())
        return true;
    std::fprintf(stderr, "library-bench: the library was not saved in %s: %s\n", data.c_str(),
                 lib.library().lastError.c_str());
    return false;
}

int synth(const CString& data, int n) {
    if (!FileUtil::IsDirectory(data) && !platform::makeFolders(data)) {
        std::fprintf(stderr, "library-bench: cannot make the data folder %s\n", data.c_str());
        return 1;
    }
    mdb::MusicLib lib;
    lib.setDbLocation(data);
    lib.library().clear(TRUE);
    const Clock::time_point start = Clock::now();
    lib.library().beginBatch();
    for (int i = 0; i < n; ++i) lib.library().addSong(madeUpSong(i));
    lib.library().endBatch();
    const double add = msSince(start);
    const Clock::time_point saving = Clock::now();
    if (!saved(lib, data))
        return 1;
    std::printf("saved %d songs in %s  (adding %.1f ms, saving %.1f ms)\n", lib.library().songCount,
                data.c_str(), add, msSince(saving));
    return 0;
}

int grow(const CString& data, int n) {
    mdb::MusicLib lib;
    lib.setDbLocation(data);
    lib.library().clear(TRUE);
    lib.readDb();
    const int before = lib.library().songCount;
    if (before == 0) {
        std::fprintf(stderr, "library-bench: no library to grow in %s\n", data.c_str());
        return 1;
    }
    std::vector<SongPtr> songs;
    songs.reserve(static_cast<size_t>(n));
    for (int i = before; i < before + n; ++i) songs.push_back(madeUpSong(i));
    std::sort(songs.begin(), songs.end(), [](const SongPtr& a, const SongPtr& b) {
        return jv_strcmp(a->get("FILE", FALSE), b->get("FILE", FALSE)) < 0;
    });
    const Clock::time_point start = Clock::now();
    {
        const MDatabase::Batch batch(lib.library());
        for (const SongPtr& song : songs) lib.library().addSong(song);
    }
    const double add = msSince(start);
    const Clock::time_point saving = Clock::now();
    if (!saved(lib, data))
        return 1;
    std::printf("added %d songs to %d in %s  (adding %.1f ms, saving %.1f ms)\n",
                lib.library().songCount - before, before, data.c_str(), add, msSince(saving));
    return 0;
}

// The steps of the searches above, each timed alone (median of seven): the narrowing of each
// word into a new tree of its own (as iSearch does it: the walk and the filing side by side),
// and the statistics of the result counted by a walk (which Search itself is spared).
void searchSteps(mdb::MusicLib& lib) {
    auto median = [](std::vector<double> runs) {
        std::sort(runs.begin(), runs.end());
        return runs[runs.size() / 2];
    };
    MDatabase whole;
    whole.takeView(lib.library());
    for (const char* text : {"night", "blue 17", "zzz"}) {
        const int words = String::fieldCount(text, " ");
        std::vector<std::vector<double>> narrowing(static_cast<size_t>(words));
        std::vector<double> statistics;
        for (int run = 0; run < 7; ++run) {
            MDatabase view;
            view.takeView(whole);
            for (int i = 1; i <= words; ++i) {
                MDatabase result;
                result.clear(TRUE);
                const Clock::time_point start = Clock::now();
                const int found = lib.iSearch(String::field(text, " ", i), &view, &result);
                narrowing[static_cast<size_t>(i - 1)].push_back(msSince(start));
                if (found <= 0)
                    break;
                view.takeView(result);
            }
            // Counted by a walk: an address handed out for writing voids what was counted.
            mdb::MusicLib counter;
            counter.library().takeView(view);
            counter.library().store->ptr(0);
            const Clock::time_point start = Clock::now();
            counter.countStatistics();
            statistics.push_back(msSince(start));
        }
        std::printf("  steps of %-8s", text);
        for (int i = 1; i <= words; ++i) {
            if (!narrowing[static_cast<size_t>(i - 1)].empty())
                std::printf(" narrow \"%s\" %.1f ms,", String::field(text, " ", i).c_str(),
                            median(narrowing[static_cast<size_t>(i - 1)]));
        }
        std::printf(" statistics by a walk %.1f ms\n", median(statistics));
    }
}

int query(const CString& data) {
    mdb::MusicLib lib;
    lib.setDbLocation(data);
    lib.library().clear(TRUE);
    lib.readDb();
    lib.countStatistics();
    // Each search seven times: the median and the fastest, since the machine may be busy.
    // The search row opens a moment before the word is searched, as a person types it.
    for (const char* text : {"night", "blue 17", "zzz"}) {
        std::vector<double> runs;
        int found = 0;
        for (int run = 0; run < 7; ++run) {
            lib.SearchSetup();
            std::this_thread::sleep_for(std::chrono::milliseconds(300));
            const Clock::time_point start = Clock::now();
            found = lib.Search(text);
            runs.push_back(msSince(start));
            lib.SearchCancel();
        }
        const double first = runs.front();
        std::sort(runs.begin(), runs.end());
        std::printf(
            "search %-10s %8.1f ms median, %8.1f ms fastest, %8.1f ms the first  (%d found)\n",
            text, runs[runs.size() / 2], runs.front(), first, found);
    }
    searchSteps(lib);
    // A selection of the user: the first genre, its first artist, that artist's first album,
    // and the same with " all" in each place.
    ListRows genres;
    lib.getGenres(genres);
    ListRows artists;
    lib.getArtists(genres[0].text, artists);
    ListRows albums;
    lib.getAlbums(genres[0].text, artists[0].text, albums, 0);
    const CString all(MDatabase::kAll);
    const CString picks[][3] = {{genres[0].text, artists[0].text, albums[0].text},
                                {all, artists[0].text, all},
                                {genres[0].text, all, albums[0].text}};
    for (const auto& pick : picks) {
        const Clock::time_point start = Clock::now();
        ListRows g, a, b, t;
        lib.getGenres(g);
        lib.getArtists(pick[0], a);
        lib.getAlbums(pick[0], pick[1], b, 0);
        lib.getSongs(pick[0], pick[1], pick[2], t);
        std::printf(
            "four lists %8.2f ms  (%zu genres, %zu artists, %zu albums, %zu songs) for "
            "%s / %s / %s\n",
            msSince(start), g.size(), a.size(), b.size(), t.size(), pick[0].c_str(),
            pick[1].c_str(), pick[2].c_str());
    }
    lib.library().dirty = 0;
    return 0;
}

// A Complete Rebuild as the window-less run does it, with tags read on threads threads
// (0: one per core).
int rebuild(const CString& music, const CString& data, int threads) {
    mdb::MusicLib lib;
    lib.setDbLocation(data);
    lib.library().clear(TRUE);
    lib.scanOptions().threads = threads;
    lib.scanOptions().withoutWindow = true;
    CStringArray folders;
    folders.Add(music);
    CStringArray exclusions;
    const Clock::time_point start = Clock::now();
    scanned(lib, folders, exclusions, mdb::ScanKind::kCompleteRebuild);
    std::printf("rebuild, %2d threads %8.1f ms  (%d songs)\n", threads, msSince(start),
                lib.library().songCount);
    return 0;
}

// One text searched count times on a loaded library, for a profiler: the time of each.
int search(const CString& data, const CString& text, int count) {
    mdb::MusicLib lib;
    lib.setDbLocation(data);
    lib.library().clear(TRUE);
    lib.readDb();
    for (int run = 0; run < count; ++run) {
        // The search row opens before the person has typed the word: only the search is timed.
        lib.SearchSetup();
        const long faults = minorFaults();
        const Clock::time_point start = Clock::now();
        const double cpu = threadCpuMs();
        const int found = lib.Search(text);
        std::printf("search %-10s %8.1f ms  (%.1f ms CPU; %ld page faults; %d found)\n",
                    text.c_str(), msSince(start), threadCpuMs() - cpu, minorFaults() - faults,
                    found);
        lib.SearchCancel();
    }
    lib.library().dirty = 0;
    return 0;
}

int newscan(const CString& music, const CString& data) {
    CStringArray exclusions;
    exclusions.Add(music + "/Excluded");
    Clock::time_point start = Clock::now();
    {
        CStringArray found;
        walkAlone(music, exclusions, found);
        std::printf("walk alone        %8.1f ms  (%d files)\n", msSince(start), found.GetSize());
    }
    mdb::MusicLib lib;
    lib.setDbLocation(data);
    lib.library().clear(TRUE);
    lib.readDb();
    CStringArray folders;
    folders.Add(music);
    start = Clock::now();
    const CString summary = scanned(lib, folders, exclusions, mdb::ScanKind::kNewOrModified);
    std::printf("new/modified scan %8.1f ms  %s", msSince(start),
                String::field(summary, "\r\n", 2).c_str());
    std::printf("\n");
    return 0;
}

// The cost of the tag reads of one format: every file read ROUNDS times, on this thread.
int tags(const CString& music, const CString& ext, int rounds) {
    CStringArray found, chosen;
    walkAlone(music, CStringArray(), found);
    const CString suffix = "." + ext;
    for (int i = 0; i < found.GetSize(); ++i) {
        if (found[i].GetLength() > suffix.GetLength() &&
            found[i].Right(suffix.GetLength()).CompareNoCase(suffix) == 0)
            chosen.Add(found[i]);
    }
    int failed = 0;
    const Clock::time_point start = Clock::now();
    const double cpuStart = threadCpuMs();
    for (int round = 0; round < rounds; ++round) {
        for (int i = 0; i < chosen.GetSize(); ++i) {
            JVTag tag;
            failed += tag.read(chosen[i], 1) ? 0 : 1;
        }
    }
    const double wall = msSince(start), cpu = threadCpuMs() - cpuStart;
    const double reads = std::max(1.0, static_cast<double>(chosen.GetSize()) * rounds);
    std::printf("tags %-4s %6d files x %d  %8.1f ms  (%.1f us a read, %.1f us CPU), %d failed\n",
                ext.c_str(), chosen.GetSize(), rounds, wall, 1000 * wall / reads,
                1000 * cpu / reads, failed);
    return failed ? 1 : 0;
}

}  // namespace

int main(int argc, char** argv) {
    const std::string mode = argc > 1 ? argv[1] : "";
    logger.level = 0;
    if (mode == "phases" && argc == 4)
        return phases(argv[2], argv[3]);
    if (mode == "load" && argc == 3)
        return load(argv[2]);
    if (mode == "synth" && argc == 4)
        return synth(argv[2], std::atoi(argv[3]));
    if (mode == "grow" && argc == 4)
        return grow(argv[2], std::atoi(argv[3]));
    if (mode == "query" && argc == 3)
        return query(argv[2]);
    if (mode == "search" && argc == 5)
        return search(argv[2], argv[3], std::atoi(argv[4]));
    if (mode == "rebuild" && argc == 5)
        return rebuild(argv[2], argv[3], std::atoi(argv[4]));
    if (mode == "newscan" && argc == 4)
        return newscan(argv[2], argv[3]);
    if (mode == "tags" && argc == 5)
        return tags(argv[2], argv[3], std::max(1, std::atoi(argv[4])));
    std::fprintf(
        stderr,
        "usage: library-bench phases MUSIC DATA | load DATA | synth DATA N | grow DATA N | "
        "query DATA | search DATA TEXT COUNT | rebuild MUSIC DATA THREADS | newscan MUSIC "
        "DATA | tags MUSIC EXT ROUNDS\n");
    return 2;
}
