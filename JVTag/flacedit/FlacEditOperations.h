// Running a parsed FLAC metadata editor vector, and the editor's common routines.
//
// Every message goes to standard error; show and export output to standard output or the
// named file. A file whose operations fail is never written, so it stays as it was.
// Running out of memory is the one fatal path: flacedit_die ends the process.
#pragma once

#include <FLAC/metadata.h>

#include <cstddef>
#include <cstdio>

#include "JVTag/flacedit/FlacEditOptions.h"

// 1 when every operation on every file succeeded, else 0. The options record is changed
// only through the seek-point description an imported cue sheet appends to.
int flacedit_do_operations(FlacEditOptions* options);

// Prints "ERROR: " + message on standard error and ends the process with status 1.
[[noreturn]] void flacedit_die(const char* message);

char* flacedit_strdup(const char* text);

// Prints the formatted text, then the chain's status and, for some statuses, what it means.
void flacedit_print_chain_error(FLAC__Metadata_Chain* chain, const char* format, ...)
    __attribute__((format(printf, 2, 3)));

// The field-name rule: bytes 0x20 to 0x7D except '='.
bool flacedit_field_name_is_legal(const char* name, size_t length);

// Splits "NAME=VALUE" at its first '=' and checks the name. On success the outputs are new
// texts (field may be null when the whole copy is not wanted); on failure nothing is
// allocated and *violation says why.
int flacedit_parse_comment_field(const char* field_ref, char** field, char** name, char** value,
                                 unsigned* value_length, const char** violation);

// 16 bytes a line with offset and characters, on standard output; filename prefixes each
// line as "name:" when not null.
void flacedit_hexdump(const char* filename, const FLAC__byte* buf, unsigned bytes,
                      const char* indent);

// One comment line: "name:" when filename is not null, the entry (in the console's text
// unless raw or the conversion fails, then its bytes), a newline.
void flacedit_write_comment_entry(const char* filename,
                                  const FLAC__StreamMetadata_VorbisComment_Entry& entry, int raw,
                                  FILE* out);

// A file named on the command line, opened for reading through the platform layer: without
// waiting on a FIFO, and null for anything but a regular file (errno EISDIR for a folder,
// EINVAL for the rest, as the platform layer says).
FILE* flacedit_open_input(const char* path);
// The file an import reads ("-": standard input) or an export writes ("-": standard output,
// mode as for fopen otherwise). Null, with the reason printed for filename, when the name is
// empty or the file does not open. The caller closes it unless it is a standard stream.
FILE* flacedit_open_import(const char* filename, const char* name);
FILE* flacedit_open_export(const char* filename, const char* name, const char* mode);
// Closes an export (standard output is left open); 0, with the reason printed, when anything
// written to it failed.
int flacedit_close_export(const char* filename, const char* name, FILE* out);

// Writes the chain back to filename. A file the user may not write is refused before libFLAC
// is asked (it would rename a new file over it); a rewritten file gets back the permission
// bits and, where allowed, the owner of the old one. 1 on success, else 0 with the chain's
// status printed; a failed write leaves the file as it was.
int flacedit_write_chain(const char* filename, FLAC__Metadata_Chain* chain, int use_padding,
                         int preserve_modtime);
// Gives a file that libFLAC rewrote (a new file renamed over the old one) back the permission
// bits and, where allowed, the owner and group the old one had (`before`).
void flacedit_restore_file_access(const char* path, const struct stat& before);
