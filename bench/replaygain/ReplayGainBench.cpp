// ReplayGain analysis speed: decodes and analyses one FLAC file several times and prints the
// best wall time and the resulting gain. Usage: replaygain-bench FILE [runs]
#include <FLAC/metadata.h>

#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <ctime>
#include <vector>

#include "JVTag/flacedit/FlacReplayGain.h"

namespace {

// The analysis alone: the same number of stereo samples as the file, from a fixed noise
// generator, fed in 4096-sample frames as the decoder hands them over. Returns CPU seconds.
double analysisOnly(unsigned rate, unsigned long long samples) {
    constexpr size_t kFrame = 4096;
    std::vector<FLAC__int32> left(kFrame), right(kFrame);
    unsigned seed = 12345;
    for (size_t i = 0; i < kFrame; i++) {
        seed = seed * 1103515245u + 12345u;
        left[i] = static_cast<FLAC__int32>((seed >> 8) & 0x3fff) - 0x2000;
        right[i] = static_cast<FLAC__int32>((seed >> 12) & 0x3fff) - 0x2000;
    }
    const FLAC__int32* const channels[2] = {left.data(), right.data()};
    gain_start(rate);
    const std::clock_t start = std::clock();
    for (unsigned long long done = 0; done < samples; done += kFrame)
        gain_feed_samples(channels, 1, 16, kFrame);
    const double cpu = static_cast<double>(std::clock() - start) / CLOCKS_PER_SEC;
    float gain = 0, peak = 0;
    gain_take_title(&gain, &peak);
    return cpu;
}

}  // namespace

int main(int argc, char** argv) {
    if (argc < 2) {
        std::fprintf(stderr, "usage: %s FILE [runs]\n", argv[0]);
        return 1;
    }
    const int runs = argc > 2 ? std::atoi(argv[2]) : 5;
    FLAC__StreamMetadata info;
    if (!FLAC__metadata_get_streaminfo(argv[1], &info)) {
        std::fprintf(stderr, "%s: not a FLAC file\n", argv[1]);
        return 1;
    }
    double best = 1e9;
    double bestCpu = 1e9;
    float gain = 0, peak = 0;
    for (int i = 0; i < runs; i++) {
        const auto start = std::chrono::steady_clock::now();
        const std::clock_t cpuStart = std::clock();
        if (!gain_start(info.data.stream_info.sample_rate)) {
            std::fprintf(stderr, "rate not supported\n");
            return 1;
        }
        if (const char* error = measure_file_gain(argv[1], &gain, &peak)) {
            std::fprintf(stderr, "analysis failed: %s\n", error);
            return 1;
        }
        const std::chrono::duration<double> took = std::chrono::steady_clock::now() - start;
        const double cpu = static_cast<double>(std::clock() - cpuStart) / CLOCKS_PER_SEC;
        if (took.count() < best)
            best = took.count();
        if (cpu < bestCpu)
            bestCpu = cpu;
    }
    // CPU time beside wall time: on a shared machine the CPU figure is the steadier one.
    std::printf(
        "analysis (decode + ReplayGain): best of %d runs %.3f s wall, %.3f s CPU; gain %+.2f dB, "
        "peak %.8f\n",
        runs, best, bestCpu, gain, peak);
    double analysisBest = 1e9;
    for (int i = 0; i < runs; i++) {
        const double cpu = analysisOnly(info.data.stream_info.sample_rate,
                                        info.data.stream_info.total_samples);
        if (cpu < analysisBest)
            analysisBest = cpu;
    }
    std::printf("ReplayGain analysis alone (no decoding): best of %d runs %.3f s CPU\n", runs,
                analysisBest);
    return 0;
}
