// The editor's major operations (list, append, remove, remove-all, merge-padding,
// sort-padding), their block selection and the block listing.
#pragma once

#include <FLAC/metadata.h>

#include "JVTag/flacedit/FlacEditOptions.h"

// Runs the one major operation on every file; the AND of the per-file results.
int flacedit_do_major_operation(const FlacEditOptions* options);

int flacedit_major_operation_on_file(const char* filename, const FlacEditOptions* options);

// Whether block number block_number passes the block-number and block-type arguments.
int flacedit_block_selected(const FlacEditOptions* options, const FLAC__StreamMetadata* block,
                            unsigned block_number);

// Lists the selected blocks on standard output, each line prefixed with "filename:" when
// filename is not null.
int flacedit_list_blocks(const char* filename, FLAC__Metadata_Chain* chain,
                         const FlacEditOptions* options);

void flacedit_write_block_listing(const char* filename, const FLAC__StreamMetadata* block,
                                  unsigned block_number, int raw, int hexdump_application);
