// Tags of FLAC files: the VORBIS_COMMENT block, stream information and pictures read through
// libFLAC++; comments written by the in-process metadata editor, pictures through a
// metadata chain.
#pragma once

#include "JVTag/MappedTagHandler.h"

class FlacTag : public MappedTagHandler {
public:
    FlacTag();

    int read(JVTag& tag, CString& path, int convertKeys) override;
    int write(JVTag& tag, CString& path) override;
    int getArt(JVTag& tag, CString& path, BYTE** data, int* len, CString& name) override;
    int setArt(JVTag& tag, CString& path, BYTE** data, int* len) override;

    // A malloc'ed argument vector of heap copies of the list's entries, ended by a null
    // pointer; returns the count (0 and no vector for an empty list).
    static int argvFromList(const CStringList& list, char*** out);
    static void freeArgv(int count, char** argv);

private:
    // Every comment as "NAME=value" (or just NAME when the value cannot be converted).
    // Returns 0 when the file is not a readable FLAC file; a file without comments, or
    // without a comment block, gives 1 and no entries.
    int readFlacComments(const CString& path, CStringList& entries);
};
