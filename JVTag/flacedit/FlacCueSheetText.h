// Cue sheets as text: parsed into a libFLAC CUESHEET block and written back from one.
// The parser reads outside input: every line is bounded, every number checked for range
// before it is stored, and no token is read past its line.
#pragma once

#include <FLAC/format.h>

#include <cstdio>

// A new CUESHEET block with its lead-out track, or null with *error (a static text) and
// *line (1-based, 0 when the error is not on a line).
FLAC__StreamMetadata* parse_cue_sheet_text(FILE* in, int is_cdda, FLAC__uint64 total_samples,
                                           const char** error, unsigned* line);

void write_cue_sheet_text(FILE* out, const FLAC__StreamMetadata* cuesheet,
                          const char* file_reference);
