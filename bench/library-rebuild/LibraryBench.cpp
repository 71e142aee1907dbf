// Where the time of a library rebuild goes, and what loading the library costs.
//
//   library-bench phases MUSIC_FOLDER DATA_FOLDER   the rebuild's steps, timed one by one
//   library-bench load DATA_FOLDER                  loading the database, as a start does
//
// Settings and log stay where the environment puts them (the run script points them into
// its work folder).
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <string>

#include "library/MusicLib.h"
#include "util/Logger.h"

namespace {

using Clock = std::chrono::steady_clock;

double msSince(Clock::time_point start) {
    return std::chrono::duration<double, std::milli>(Clock::now() - start).count();
}

// Resident memory of this process in kB.
long residentKb() {
    std::ifstream status("/proc/self/status");
    std::string line;
    while (std::getline(status, line)) {
        if (line.rfind("VmRSS:", 0) == 0)
            return std::atol(line.c_str() + 6);
    }
    return 0;
}

int phases(const CString& music, const CString& data) {
    mdb::MusicLib lib;
    lib.setDbLocation(data);
    lib.library.clear(TRUE);
    CStringArray folders;
    folders.Add(music);
    CStringArray exclusions;
    exclusions.Add(music + "/Excluded");
    CFileStatus none;

    Clock::time_point start = Clock::now();
    CStringArray found;
    lib.walkFolder(nullptr, found, exclusions, music, 0, 0, none);
    const double walk = msSince(start);

    start = Clock::now();
    std::vector<SongPtr> songs;
    songs.reserve(static_cast<size_t>(found.GetSize()));
    for (int i = 0; i < found.GetSize(); ++i)
        songs.push_back(mdb::MusicLib::createSongFromFile(found[i]));
    const double tags = msSince(start);

    start = Clock::now();
    for (int i = 0; i < found.GetSize(); ++i) {
        if (songs[static_cast<size_t>(i)]->get("FILE", FALSE).IsEmpty())
            songs[static_cast<size_t>(i)]->set("FILE", found[i]);
        lib.addSongToDb(nullptr, songs[static_cast<size_t>(i)], found[i]);
    }
    const double add = msSince(start);

    start = Clock::now();
    lib.writeDb();
    const double write = msSince(start);

    std::printf("files found       %d\n", found.GetSize());
    std::printf("file walk         %8.1f ms\n", walk);
    std::printf("tag reading       %8.1f ms  (%.1f us a file)\n", tags,
                found.GetSize() ? 1000.0 * tags / found.GetSize() : 0.0);
    std::printf("adding to library %8.1f ms\n", add);
    std::printf("writing the files %8.1f ms\n", write);
    std::printf("store             %d bytes, file list %d entries\n", lib.library.store->getUsed(),
                lib.library.files.getSize());
    return 0;
}

int load(const CString& data) {
    const long before = residentKb();
    mdb::MusicLib lib;
    lib.setDbLocation(data);
    const Clock::time_point start = Clock::now();
    lib.library.clear(TRUE);
    lib.readDb();
    const double read = msSince(start);
    const Clock::time_point counted = Clock::now();
    const CString statistics = lib.countStatistics();
    const double count = msSince(counted);
    const long after = residentKb();
    const int songs = lib.library.songCount;
    std::printf("load              %8.1f ms  (%d songs)\n", read, songs);
    std::printf("statistics        %8.1f ms  %s\n", count, statistics.c_str());
    std::printf("store             %d bytes (%.0f a song)\n", lib.library.store->getUsed(),
                songs ? double(lib.library.store->getUsed()) / songs : 0.0);
    std::printf("resident memory   +%ld kB after loading (%.0f bytes a song)\n", after - before,
                songs ? 1024.0 * double(after - before) / songs : 0.0);
    return 0;
}

}  // namespace

int main(int argc, char** argv) {
    const std::string mode = argc > 1 ? argv[1] : "";
    logger.level = 0;
    if (mode == "phases" && argc == 4)
        return phases(argv[2], argv[3]);
    if (mode == "load" && argc == 3)
        return load(argv[2]);
    std::fprintf(stderr, "usage: library-bench phases MUSIC DATA | load DATA\n");
    return 2;
}
