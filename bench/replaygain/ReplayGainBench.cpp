// ReplayGain analysis speed: decodes and analyses one FLAC file several times and prints the
// best wall time and the resulting gain. Usage: replaygain-bench FILE [runs]
#include <FLAC/metadata.h>

#include <chrono>
#include <cstdio>
#include <cstdlib>

#include "JVTag/flacedit/FlacReplayGain.h"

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
    float gain = 0, peak = 0;
    for (int i = 0; i < runs; i++) {
        const auto start = std::chrono::steady_clock::now();
        if (!gain_start(info.data.stream_info.sample_rate)) {
            std::fprintf(stderr, "rate not supported\n");
            return 1;
        }
        if (const char* error = measure_file_gain(argv[1], &gain, &peak)) {
            std::fprintf(stderr, "analysis failed: %s\n", error);
            return 1;
        }
        const std::chrono::duration<double> took = std::chrono::steady_clock::now() - start;
        if (took.count() < best)
            best = took.count();
    }
    std::printf(
        "analysis (decode + ReplayGain): best of %d runs %.3f s, gain %+.2f dB, peak %.8f\n", runs,
        best, gain, peak);
    return 0;
}
