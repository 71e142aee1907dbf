// Seek-point descriptions ("X;", "#x;", "#s;", sample numbers, each ending in ';') turned
// into the points of a SEEKTABLE template.
#pragma once

#include <FLAC/format.h>

// Appends the points of points to seektable, then sorts it and removes duplicates.
// total_samples 0 means unknown: only placeholders and sample numbers are taken then.
// 0 when memory runs out.
int seek_points_to_template(const char* points, FLAC__uint64 total_samples, unsigned sample_rate,
                            FLAC__StreamMetadata* seektable);
