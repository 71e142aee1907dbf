// A note in the data folder that a tag edit is under way: "Jukovant.jvedit", the files the
// edit writes, one path a line. It is put in place before the first file is written and
// removed when the library that holds the new tags is saved. Found at a start, it tells that
// the edit was cut short (a kill, a crash, a power cut): some of its files may hold new tags
// that the saved library does not know, and a write killed before its rename may have left a
// full copy beside its file (platform/TempLeftovers.h). MusicLib then sets both right.
//
// A path with a line break in it cannot be noted; such a file is still edited, and a scan
// finds what an interrupted edit left of it.
#pragma once

#include <vector>

#include "platform/CString.h"

class EditJournal {
public:
    static constexpr const char* kName = "Jukovant.jvedit";

    // Puts the note for paths in dataFolder; false (with the reason in the log) when it cannot
    // be written: the edit goes on without it.
    static bool begin(const CString& dataFolder, const std::vector<CString>& paths);
    // Removes the note.
    static void end(const CString& dataFolder);
    // The files of an edit that was cut short: empty when there is no note (or it cannot be
    // read, which is logged). The note stays until end().
    static std::vector<CString> interrupted(const CString& dataFolder);
};
