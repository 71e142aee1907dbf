// The editor's shorthand operations on whole blocks: cue sheets, pictures, seek points,
// padding, and ReplayGain over all files. Each prints its errors on the editor's message
// stream and returns 0 on failure, so that the file's chain is not written; *changed is set
// when the chain was changed.
#pragma once

#include <FLAC/metadata.h>

#include "JVTag/flacedit/FlacEditOptions.h"

// Import or export by op. An import linked to an add-seekpoint operation appends its index
// points to that operation's description in options.
int flacedit_cuesheet_operation(const char* filename, FLAC__Metadata_Chain* chain,
                                const FlacEditOperation& op, FlacEditOptions* options,
                                int* changed);

int flacedit_picture_operation(const char* filename, FLAC__Metadata_Chain* chain,
                               const FlacEditOperation& op, const FlacEditOptions* options,
                               int* changed);

// Decodes the file to place the points of points in its (first, or a new) SEEKTABLE.
int flacedit_add_seekpoints(const char* filename, FLAC__Metadata_Chain* chain, const char* points,
                            int* changed);

int flacedit_add_padding(const char* filename, FLAC__Metadata_Chain* chain, unsigned length,
                         int* changed);

// Analyses every file as one album and stores the album and title values in each; every
// file must have the same rate, depth and channel count. Stores file by file.
int flacedit_add_replay_gain(char** filenames, unsigned num_files, int preserve_modtime);
