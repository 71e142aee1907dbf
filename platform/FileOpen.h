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
#include <string>

#include "platform/CString.h"

namespace platform {

// Whether a reader follows a symbolic link at the path's last name. kRefuse is for the files
// the program only ever replaces by a rename, so that a link there was put by someone else.
enum class Links { kFollow, kRefuse };

// open(2), retried while a signal interrupts it; -1 with errno as open left it.
int openFile(const char* path, int flags, mode_t mode = 0);
// Opens path for reading without blocking and checks that it is a regular file. The
// descriptor (close-on-exec, in blocking mode) with st filled, or -1 with errno and the
// reason in error (st.st_mode is 0 unless the file was reached and is no regular file; errno
// is then EINVAL and the reason says "not a regular file"). With Links::kRefuse a symbolic
// link at path is refused with ELOOP and "is a symbolic link".
int openRegularFile(const char* path, struct stat& st, CString& error,
                    Links links = Links::kFollow);
// Whether path can be opened for reading, whatever kind of file it is: opened without
// blocking and closed at once. FALSE with the system's reason (strerror) in reason and errno
// as open(2) left it.
bool canOpenForReading(const char* path, CString& reason);
// Whether a new file can be made in folder: one is made under a name of its own and removed
// at once. Permission bits alone do not tell (a read-only mount; root passes every check).
bool canCreateFileIn(const char* folder);
// Opens one of the program's own files (see LinkAside.h) for writing; flags as for open(2)
// (O_WRONLY or O_RDWR, O_CREAT, O_TRUNC, ...), to which O_NOFOLLOW, O_NONBLOCK, O_NOCTTY and
// O_CLOEXEC are added. A symbolic link at path is never followed: it is set aside (the report
// in the platform log) and the open tried once more, so that a link planted again in between
// is refused with ELOOP. A file it creates is 0600 (less what the umask takes); anything but a
// regular file is refused with EINVAL and "is not a regular file". The descriptor (in blocking
// mode), or -1 with errno and the reason in error.
int openOwnFile(const char* path, int flags, CString& error);
// fopen(3); null with errno as fopen left it. A read-only mode ("r", "rb", no '+') opens
// through openRegularFile, and a file that is no regular file is refused with its reason in
// refusal when given (a caller that reports it itself), else in the platform log. Other modes
// are fopen's own and follow a link: they serve files the user names (jvtag's exports); the
// program's own files are written through AtomicFile or openOwnFile.
std::FILE* openStream(const char* path, const char* mode, CString* refusal = nullptr);
// Reads fd from where it stands to its end, appending to out; retried while a signal
// interrupts a read. FALSE with errno as read(2) left it (out then holds what was read).
bool readToEnd(int fd, std::string& out);
// mkostemp(3) on the pattern (its XXXXXX replaced by the name made); -1 on failure.
int makeTemporaryFile(char* pattern, int flags);

// How many opens the calls above made since the process started (any thread).
uint64_t fileOpenCount();

}  // namespace platform
