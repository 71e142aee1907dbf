// The FLAC metadata editor's usage and version texts. The editor calls itself "metaflac",
// version 1.1.3, in every text it prints.
#pragma once

#include <cstdio>

// Where the editor's messages ("standard error" below) go: standard error, or the stream a
// run collects them in for its caller (flacedit_run). Only the thread holding the run lock
// reads or changes it; null restores standard error.
FILE* flacedit_messages();
void flacedit_set_messages(FILE* stream);

// Optional message first, then the short help, all on standard error. 1 when a message was
// given, else 0.
int flacedit_short_usage(const char* message, ...) __attribute__((format(printf, 1, 2)));

// The full help on standard output, or, when a message is given, the message and the help on
// standard error. 1 when a message was given, else 0.
int flacedit_long_usage(const char* message, ...) __attribute__((format(printf, 1, 2)));

void flacedit_show_version();
