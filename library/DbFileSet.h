// Saves the files of the library database (Jukovant.jv, Jukovant.jvfls, Jukovant.jvtgs) as
// one set, so that a crash or a full disk in the middle of a save never leaves a mix of old
// and new files:
//   1. every file of the set is written completely to a synced temporary file beside it
//      ("<name>.tmp-XXXXXX"); a failure here (full or read-only disk) changes nothing;
//   2. a small journal, Jukovant.jvcommit, naming each temporary file and its target, is
//      written atomically; from this moment the new set counts as saved;
//   3. the temporary files are renamed over their targets, in the order they were added;
//   4. the journal is removed.
// recover(), run before every load and save, finishes the renames of a save that a crash cut
// short between steps 2 and 4. A set of one file needs no journal: its rename is atomic.
// A rename that the file system itself refuses after step 2 is not covered: the save then
// reports failure, and the load's consistency checks see any mix that results.
#pragma once

#include <memory>
#include <string_view>
#include <vector>

#include "platform/AtomicFile.h"
#include "platform/CString.h"

class DbFileSet {
public:
    static constexpr const char* kJournalName = "Jukovant.jvcommit";

    DbFileSet() = default;
    DbFileSet(const DbFileSet&) = delete;
    DbFileSet& operator=(const DbFileSet&) = delete;
    // Temporary files of a set that was not committed are removed.
    ~DbFileSet() = default;

    // Writes bytes to a synced temporary file beside path (all files of a set share one
    // folder). false, with the reason in error(), when it cannot be written; the set then
    // cannot be committed.
    bool add(const CString& path, std::string_view bytes);
    // Puts every file of the set in place (steps 2 to 4). false, with the reason in error(),
    // when anything failed; unless a rename failed, the old files are then all unchanged.
    bool commit();
    const CString& error() const { return error_; }

    // Completes a save that the journal in folder shows was cut short; true when there was
    // nothing to do or it was completed. A symbolic link at the journal's name is set aside
    // (platform/LinkAside.h) unread.
    static bool recover(const CString& folder);
    static CString journalPath(const CString& folder);
    // Removes the temporary files ("<target>.tmp-XXXXXX") that a save killed before its
    // journal left beside the targets named. Only after recover() succeeded: a journal still
    // there needs its temporary files.
    static void removeTemporaries(const CString& folder, const std::vector<CString>& targets);

private:
    std::vector<std::unique_ptr<platform::AtomicFile>> files_;
    CString error_;
    bool failed_ = false;
};
