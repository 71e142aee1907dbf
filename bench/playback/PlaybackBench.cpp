// Time to first audio and CPU while playing, through the program's own player.
//
//   playback-bench first FILE...   for each file: open (load paused), then play until the
//                                  first bytes of audio reach the output (mpv's pcm output
//                                  writing into a FIFO that this program reads); 5 runs each
//   playback-bench first-mpv FILE... the same for the mpv program as a peer: from starting
//                                  `mpv --no-video` on the file to its first audio bytes
//   playback-bench cpu FILE SECS   plays FILE in real time on the null output for SECS
//                                  seconds (with the next song prepared, as the play loop
//                                  does) and prints the CPU time used by the process
//   playback-bench stopped FILE SECS  the same with FILE opened and stopped
#include <fcntl.h>
#include <spawn.h>
#include <sys/resource.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <atomic>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <memory>
#include <string>
#include <thread>
#include <vector>

#include "platform/MpvEngine.h"
#include "player/playback/WmpPlayer.h"

namespace {

using Clock = std::chrono::steady_clock;

double msSince(Clock::time_point start, Clock::time_point end) {
    return std::chrono::duration<double, std::milli>(end - start).count();
}

double cpuSeconds() {
    rusage usage{};
    getrusage(RUSAGE_SELF, &usage);
    return usage.ru_utime.tv_sec + usage.ru_stime.tv_sec +
           (usage.ru_utime.tv_usec + usage.ru_stime.tv_usec) / 1e6;
}

// Reads a FIFO that an audio output writes to, on a thread of its own, noting when the first
// bytes came. finish() ends it once the writer is gone.
class FifoListener {
public:
    explicit FifoListener(const std::string& fifo)
        : fifo_(fifo), reader_([this] {
              int fd = open(fifo_.c_str(), O_RDONLY);
              if (fd < 0)
                  return;
              char buffer[4096];
              if (read(fd, buffer, sizeof buffer) > 0) {
                  firstAt_ = Clock::now();
                  heard_ = true;
              }
              while (read(fd, buffer, sizeof buffer) > 0) {
              }
              close(fd);
          }) {}
    ~FifoListener() { finish(); }

    bool heard() const { return heard_; }
    Clock::time_point firstAt() const { return firstAt_; }
    // A writer of our own ends a reader still waiting in open() because the output never
    // opened the FIFO.
    void finish() {
        if (!reader_.joinable())
            return;
        int unblock = open(fifo_.c_str(), O_WRONLY | O_NONBLOCK);
        if (unblock >= 0)
            close(unblock);
        reader_.join();
    }

private:
    std::string fifo_;
    std::atomic<bool> heard_{false};
    Clock::time_point firstAt_;
    std::thread reader_;
};

struct FirstAudio {
    double openMs = 0;
    double playToAudioMs = 0;
};

bool firstAudio(const std::string& file, const std::string& fifo, FirstAudio& result) {
    // mpv opens the FIFO when it sets up its output during the load; the reader must be
    // there first.
    FifoListener audio(fifo);
    bool played = false;
    {
        auto engine = std::make_unique<MpvEngine>(std::vector<MpvEngine::Option>{
            {"ao", "pcm"}, {"ao-pcm-file", fifo.c_str()}, {"ao-pcm-waveheader", "no"}});
        engine->start([] {});
        WmpPlayer player(std::move(engine));
        auto start = Clock::now();
        if (player.InputOpen(file.c_str())) {
            auto opened = Clock::now();
            player.play();
            auto deadline = Clock::now() + std::chrono::seconds(10);
            while (!audio.heard() && Clock::now() < deadline)
                std::this_thread::sleep_for(std::chrono::microseconds(200));
            player.close();
            result.openMs = msSince(start, opened);
            result.playToAudioMs = audio.heard() ? msSince(opened, audio.firstAt()) : -1;
            played = true;
        }
    }
    audio.finish();
    return played;
}

int runFirst(int argc, char** argv) {
    std::string fifo = "/tmp/jv-playback-bench-" + std::to_string(getpid()) + ".pcm";
    mkfifo(fifo.c_str(), 0600);
    printf("%-28s %12s %18s\n", "file", "open ms", "play->audio ms");
    for (int i = 2; i < argc; i++) {
        std::vector<double> opens, plays;
        for (int run = 0; run < 5; run++) {
            FirstAudio result;
            if (!firstAudio(argv[i], fifo, result)) {
                printf("%s: could not play\n", argv[i]);
                break;
            }
            opens.push_back(result.openMs);
            plays.push_back(result.playToAudioMs);
        }
        if (opens.empty())
            continue;
        std::sort(opens.begin(), opens.end());
        std::sort(plays.begin(), plays.end());
        std::string name = argv[i];
        name = name.substr(name.rfind('/') + 1);
        printf("%-28s %12.1f %18.1f   (median of %zu; min %.1f / %.1f)\n", name.c_str(),
               opens[opens.size() / 2], plays[plays.size() / 2], opens.size(), opens[0], plays[0]);
    }
    unlink(fifo.c_str());
    return 0;
}

// Milliseconds from starting the mpv program on file to its first audio bytes; -1 when none.
double mpvFirstAudio(const std::string& file, const std::string& fifo) {
    FifoListener audio(fifo);
    const std::string output = "--ao-pcm-file=" + fifo;
    const char* args[] = {"mpv",           "--no-config",          "--no-video",
                          "--really-quiet", "--ao=pcm",             output.c_str(),
                          "--ao-pcm-waveheader=no", "--length=3",   file.c_str(),
                          nullptr};
    const auto start = Clock::now();
    pid_t child = 0;
    if (posix_spawnp(&child, "mpv", nullptr, nullptr, const_cast<char**>(args), environ) == 0)
        waitpid(child, nullptr, 0);
    audio.finish();
    return audio.heard() ? msSince(start, audio.firstAt()) : -1;
}

int runFirstMpv(int argc, char** argv) {
    std::string fifo = "/tmp/jv-playback-bench-" + std::to_string(getpid()) + ".pcm";
    mkfifo(fifo.c_str(), 0600);
    printf("%-28s %18s\n", "file", "start->audio ms");
    for (int i = 2; i < argc; i++) {
        std::vector<double> runs;
        for (int run = 0; run < 5; run++) {
            const double ms = mpvFirstAudio(argv[i], fifo);
            if (ms < 0)
                break;
            runs.push_back(ms);
        }
        std::string name = argv[i];
        name = name.substr(name.rfind('/') + 1);
        if (runs.empty()) {
            printf("%s: mpv could not play it (is mpv installed?)\n", name.c_str());
            continue;
        }
        std::sort(runs.begin(), runs.end());
        printf("%-28s %18.1f   (median of %zu; min %.1f)\n", name.c_str(), runs[runs.size() / 2],
               runs.size(), runs[0]);
    }
    unlink(fifo.c_str());
    return 0;
}

int runCpu(const char* file, int seconds, bool playing) {
    auto engine = std::make_unique<MpvEngine>(std::vector<MpvEngine::Option>{{"ao", "null"}});
    if (!engine->start([] {}))
        return 1;
    WmpPlayer player(std::move(engine));
    if (!player.InputOpen(file))
        return 1;
    player.prepareNext(file);
    if (playing ? !player.play() : (player.play(), player.stop(), false))
        return 1;
    double cpuStart = cpuSeconds();
    auto start = Clock::now();
    std::this_thread::sleep_for(std::chrono::seconds(seconds));
    double cpu = cpuSeconds() - cpuStart;
    double wall = msSince(start, Clock::now()) / 1000;
    printf("%s %d s at %d s in: CPU %.3f s over %.2f s wall = %.2f %% of one core\n",
           playing ? "played" : "stopped", seconds, player.position(), cpu, wall,
           cpu / wall * 100);
    return 0;
}

}  // namespace

int main(int argc, char** argv) {
    if (argc >= 3 && std::string(argv[1]) == "first")
        return runFirst(argc, argv);
    if (argc >= 3 && std::string(argv[1]) == "first-mpv")
        return runFirstMpv(argc, argv);
    if (argc == 4 && std::string(argv[1]) == "cpu")
        return runCpu(argv[2], atoi(argv[3]), true);
    if (argc == 4 && std::string(argv[1]) == "stopped")
        return runCpu(argv[2], atoi(argv[3]), false);
    fprintf(stderr, "usage: %s first FILE... | first-mpv FILE... | cpu FILE SECONDS | "
                    "stopped FILE SECONDS\n", argv[0]);
    return 2;
}
