// The library's three files read at the very start, on threads of their own, while the window
// is made: the store with its load check, and the file list. The load then takes what was
// read instead of reading again, when it is for the same folder and none of the files changed
// since the read began (a save cut short that the load finishes first replaces them, and so
// does another program); otherwise the read ahead is dropped and the load reads as always.
// Every message and every decision stays with the load: the read ahead only reads.
//
// One read ahead a process. start() and take() from one thread; the read runs on its own.
#pragma once

#include <memory>
#include <optional>

#include "library/MDatabase.h"
#include "library/MFiles.h"
#include "library/MMemory.h"
#include "library/RefPtr.h"
#include "platform/CString.h"

class LoadAhead {
public:
    struct Loaded {
        RefPtr<MMemory> store;
        bool stored = false;  // the store read whole
        CString refused;      // MDatabase::refusalOf the store read
        // The statistics line's figures of a store read and not refused.
        std::optional<MDatabase::TreeCounts> counts;
        MFiles files;
        int filesRead = -1;  // MFiles::read's result
    };

    // Begins reading the library in folder (a data folder, as MMemory::setDir takes it).
    // Nothing happens when a read ahead has begun already.
    static void start(const CString& folder);
    // Waits for the read ahead of folder and hands it over, once; null when there was none,
    // it was for another folder, or one of the files changed since it began (then dropped).
    static std::unique_ptr<Loaded> take(const CString& folder);
    // Waits until the read ahead has read the files, keeping it for take().
    static void settle();
    // Waits for a read ahead that was not taken and drops it: before the end of the run.
    static void drop();
};
