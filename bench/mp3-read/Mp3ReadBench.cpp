// Times reading the tags and play time of many mp3 files through the tag facade, as the
// library scan does, and counts the bytes read against the bytes the files hold.
//   Mp3ReadBench make <folder> <count> <mp3 file>...   copies of the files, half of them tagged
//   Mp3ReadBench read <folder>                         reads every *.mp3 of the folder
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include "JVTag/JVTag.h"

namespace fs = std::filesystem;

namespace {

// Bytes this process has read so far (read, pread and the like).
long long bytesRead() {
    std::ifstream io("/proc/self/io");
    std::string key;
    long long value = 0;
    while (io >> key >> value) {
        if (key == "rchar:")
            return value;
    }
    return -1;
}

int make(const fs::path& folder, int count, const std::vector<std::string>& sources) {
    fs::create_directories(folder);
    for (int i = 0; i < count; ++i) {
        char name[32];
        std::snprintf(name, sizeof name, "song%04d.mp3", i);
        const fs::path path = folder / name;
        fs::copy_file(sources[static_cast<size_t>(i) % sources.size()], path,
                      fs::copy_options::overwrite_existing);
        if (i % 2 == 0) {
            JVTag tag(path.c_str());
            tag.set("TIT2", ("Title " + std::to_string(i)).c_str());
            tag.set("TPE1", "Bench Artist");
            tag.set("TALB", ("Album " + std::to_string(i / 12)).c_str());
            tag.set("TCON", "Jazz");
            tag.set("TRCK", std::to_string(i % 12 + 1).c_str());
            tag.set("TYER", "2010");
            if (!tag.write()) {
                std::fprintf(stderr, "cannot tag %s\n", path.c_str());
                return 1;
            }
        }
    }
    return 0;
}

int read(const fs::path& folder) {
    std::vector<fs::path> files;
    long long total = 0;
    for (const auto& entry : fs::directory_iterator(folder)) {
        if (entry.path().extension() == ".mp3") {
            files.push_back(entry.path());
            total += static_cast<long long>(entry.file_size());
        }
    }
    std::sort(files.begin(), files.end());
    const long long before = bytesRead();
    const auto start = std::chrono::steady_clock::now();
    long long lengths = 0;
    int failed = 0;
    for (const fs::path& path : files) {
        JVTag tag;
        if (!tag.read(path.c_str(), 1))
            ++failed;
        lengths += std::atoll(tag.get("TLEN"));
    }
    const double seconds =
        std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
    const long long read = bytesRead() - before;
    std::printf("files %zu (%.1f MB), failed %d, total play time %lld s\n", files.size(),
                total / 1e6, failed, lengths / 1000);
    std::printf("time %.3f s, %.1f us per file\n", seconds, 1e6 * seconds / files.size());
    std::printf("bytes read %lld (%.1f KB per file, %.2f%% of the files' bytes)\n", read,
                read / 1024.0 / files.size(), 100.0 * read / total);
    return failed ? 1 : 0;
}

}  // namespace

int main(int argc, char** argv) {
    const std::string mode = argc > 2 ? argv[1] : "";
    if (mode == "make" && argc > 4)
        return make(argv[2], std::atoi(argv[3]), std::vector<std::string>(argv + 4, argv + argc));
    if (mode == "read")
        return read(argv[2]);
    std::fprintf(stderr, "usage: %s make <folder> <count> <mp3>... | read <folder>\n", argv[0]);
    return 2;
}
