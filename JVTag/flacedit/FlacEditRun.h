// The one entry point the programs use to run the FLAC metadata editor on an argument vector.
#pragma once

#include "platform/CString.h"

// Runs the editor on argv as a shell would hand it to a program (argv[0] is a placeholder,
// argv[argc] is null): a fresh options record, the parser's globals reset, parse, the
// operations only when the parse succeeded, the record freed. Runs of any thread are
// serialised by one process-wide lock. 1 when the vector was accepted and every operation
// succeeded, else 0. The editor's messages (the reasons of a failure among them) go to
// standard error, or, when messages is given, into it instead. argv's entries are reordered,
// never freed.
int flacedit_run(int argc, char* argv[], CString* messages = nullptr);
