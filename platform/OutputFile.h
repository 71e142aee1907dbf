// A file the user names for the program to write into (jvtag's picture out), which may be
// anything: it is written the way that never replaces what is not a regular file.
//   - nothing there: a new regular file, written atomically (the usual permissions);
//   - the program's own standard output (the same file as descriptor 1, /dev/stdout): written
//     to it in place;
//   - a regular file, or a link to one: the file replaced atomically (AtomicFile), the link
//     left as it is;
//   - a FIFO, or the terminal of the program's standard streams (or /dev/tty): opened and
//     written in place, waiting for a FIFO's reader as a shell redirection does;
//   - anything else (a device, a folder, a socket, a link to nothing): refused, untouched.
// A device is never opened to find out what it is: some act on an open alone.
#pragma once

#include <string_view>

#include "platform/CString.h"

namespace platform {

// FALSE with the reason in error when the bytes could not be written or the file is refused.
bool writeOutputFile(const char* path, std::string_view bytes, CString& error);

}  // namespace platform
