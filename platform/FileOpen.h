// Every file the program opens goes through here, so that there is one place that counts the
// opens: a test can tell that a window's resize or a hover opened no file at all.
//
// Files that are only read go through openRegularFile (openStream does for its read-only
// modes): opening never blocks and anything but a regular file is refused, so that a FIFO,
// a device or a folder put where the program expects one of its files is reported like a
// damaged file instead of hanging or spinning the reader.
#pragma once

#include <sys/stat.h>
#include <sys/types.h>

#include <cstdint>
#include <cstdio>

#include "platform/CString.h"

namespace platform {

// open(2), retried while a signal interrupts it; -1 with errno as open left it.
int openFile(const char* path, int flags, mode_t mode = 0);
// Opens path for reading without blocking and checks that it is a regular file. The
// descriptor (close-on-exec, in blocking mode) with st filled, or -1 with errno and the
// reason in error (st.st_mode is 0 unless the file was reached and is no regular file; errno
// is then EINVAL and the reason says "not a regular file").
int openRegularFile(const char* path, struct stat& st, CString& error);
// fopen(3); null with errno as fopen left it. A read-only mode ("r", "rb", no '+') opens
// through openRegularFile, and a file that is no regular file is refused with its reason in
// the platform log.
std::FILE* openStream(const char* path, const char* mode);
// mkostemp(3) on the pattern (its XXXXXX replaced by the name made); -1 on failure.
int makeTemporaryFile(char* pattern, int flags);

// How many opens the calls above made since the process started (any thread).
uint64_t fileOpenCount();

}  // namespace platform
