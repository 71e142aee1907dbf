// ReplayGain 1.0 analysis of FLAC audio and the storing of its results as Vorbis comments.
//
// The analysis state (filter histories, histograms, the title and album peaks) is
// process-wide: one analysis at a time, on one thread (the editor's run lock serialises the
// editor's callers). gain_start begins an album, every measure_file_gain adds one title to
// it, gain_take_album ends it. Error texts returned are static; null means success.
#pragma once

#include <FLAC/format.h>

#include <cstddef>

// The value a histogram without a single full window gives.
constexpr float kGainNotEnoughSamples = -24601.0f;

int gain_rate_is_supported(unsigned sample_rate);

// Clears both peaks and both histograms and selects the rate's filters; 0 for a rate the
// analysis has no filters for.
int gain_start(unsigned sample_rate);

// Feeds one block of a decoded frame: samples[0] (and samples[1] when stereo) hold count
// integer samples of bits_per_sample (4 to 32) bits. 0 for a depth outside that range.
int gain_feed_samples(const FLAC__int32* const samples[], int stereo, unsigned bits_per_sample,
                      size_t count);

// Decodes the whole file into the analysis and takes its title values.
const char* measure_file_gain(const char* path, float* title_gain, float* title_peak);

// The title values fold the title into the album; each take resets its peak to 0.
void gain_take_title(float* gain, float* peak);
void gain_take_album(float* gain, float* peak);

// Replaces the REPLAYGAIN_* comments of block (a VORBIS_COMMENT block) with the values.
const char* store_gain_tags(FLAC__StreamMetadata* block, float album_gain, float album_peak,
                            float title_gain, float title_peak);

// Rewrites the file's comments with the values. A read-only file is made writable for the
// write and gets its permission bits back afterwards, whether the write succeeded or not.
const char* store_gain_to_file(const char* path, float album_gain, float album_peak,
                               float title_gain, float title_peak, int preserve_modtime);

// Size from the file's status, or -1.
long long file_size(const char* path);

// Clears (read_only 1) or sets (0) the owner's write permission, keeping the other bits.
int set_file_writable(const char* path, int read_only);

// The gain of a title histogram (12,000 counters of 0.01 dB), exposed for tests.
float gain_histogram_result(const unsigned* counters, size_t count);
