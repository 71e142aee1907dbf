// Every file the program opens goes through here, so that there is one place that counts the
// opens: a test can tell that a window's resize or a hover opened no file at all.
#pragma once

#include <sys/types.h>

#include <cstdint>
#include <cstdio>

namespace platform {

// open(2), retried while a signal interrupts it; -1 with errno as open left it.
int openFile(const char* path, int flags, mode_t mode = 0);
// fopen(3); null with errno as fopen left it.
std::FILE* openStream(const char* path, const char* mode);
// mkostemp(3) on the pattern (its XXXXXX replaced by the name made); -1 on failure.
int makeTemporaryFile(char* pattern, int flags);

// How many opens the calls above made since the process started (any thread).
uint64_t fileOpenCount();

}  // namespace platform
