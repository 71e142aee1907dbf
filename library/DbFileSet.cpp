/*
 * Saves several files as one unit and finishes a save that was cut short. add() writes each new
 * content to a temporary file, and commit() records the temporary and target names in a journal,
 * renames each file into place and deletes the journal. recover() reads a journal left behind and
 * does the renames still outstanding. It must run before removeTemporaries(), which would
 * otherwise delete files the journal needs.
 */
#include "library/DbFileSet.h"

#include <string>

#include "platform/CFileFind.h"
#include "platform/LinkAside.h"
#include "util/FileUtil.h"
#include "util/Logger.h"
#include "util/String.h"

namespace {

// A journal line names files of the data folder only, never another path.
bool isJournalEntry(const CString& tempName, const CString& targetName) {
    // The temporary name must start with the target's name and ".tmp-" (five characters):
    // "Jukovant.jv.tmp-a1b2c3" fits "Jukovant.jv", as its first 11 + 5 characters match.
    return !tempName.IsEmpty() && !targetName.IsEmpty() && tempName.Find('/') < 0 &&
           targetName.Find('/') < 0 && targetName.Left(9) == "Jukovant." &&
           tempName.Left(targetName.GetLength() + 5) == targetName + ".tmp-";
}

CString inFolder(const CString& folder, const CString& name) {
    if (!folder.IsEmpty() && folder[folder.GetLength() - 1] == '/')
        return folder + name;
    return folder + "/" + name;
}

}  // namespace

CString DbFileSet::journalPath(const CString& folder) {
    return inFolder(folder, kJournalName);
}

bool DbFileSet::add(const CString& path, std::string_view bytes) {
    auto file = std::make_unique<platform::AtomicFile>(path);
    if (!file->open() || !file->write(bytes) || !file->prepare()) {
        error_ = file->error();
        // One failed file bars the whole set: commit() then refuses, and no target is replaced.
        failed_ = true;
        return false;
    }
    files_.push_back(std::move(file));
    return true;
}

bool DbFileSet::commit() {
    if (failed_ || files_.empty()) {
        if (error_.IsEmpty())
            error_ = "nothing to save";
        return false;
    }
    // A single rename either happens or does not, so one file needs no journal.
    if (files_.size() == 1) {
        if (files_[0]->commit())
            return true;
        error_ = files_[0]->error();
        return false;
    }
    // The journal holds bare names, so all files of the set must lie in the first one's folder.
    const CString folder = FileUtil::DirName(files_[0]->path());
    const CString journal = journalPath(folder);
    std::string text;
    for (const auto& file : files_) {
        text += FileUtil::BaseName(file->tempPath()).str() + "\t" +
                FileUtil::BaseName(file->path()).str() + "\r\n";
    }
    // Once the journal is in place, recover() can finish the save; if it cannot be written, no
    // target has been touched.
    if (!platform::writeFileAtomically(journal, text, &error_))
        return false;
    bool ok = true;
    // A failure does not stop the other renames, and the journal then stays for recover().
    for (const auto& file : files_) {
        if (!file->commit()) {
            error_ = file->error();
            ok = false;
        }
    }
    if (ok)
        FileUtil::Delete(journal);
    return ok;
}

bool DbFileSet::recover(const CString& folder) {
    const CString journal = journalPath(folder);
    // The journal is only ever put in place by a rename: a link at its name was planted by
    // someone else, and is set aside unread.
    CString report;
    if (platform::setAsideLink(journal, report) != platform::LinkAside::kNone)
        logger.write(report);
    if (!FileUtil::Exists(journal))
        return true;
    std::string text;
    CString error;
    if (!platform::readOwnFile(journal, text, error)) {
        logger.write("Cannot read the journal of an interrupted save:", error);
        return false;
    }
    bool ok = true;
    int completed = 0;
    const CString lines(text);
    const int n = String::fieldCount(lines, "\n");
    for (int i = 1; i <= n; ++i) {
        CString line = String::field(lines, "\n", i);
        line.TrimRight("\r");
        const CString tempName = String::field(line, "\t", 1);
        const CString targetName = String::field(line, "\t", 2);
        if (!isJournalEntry(tempName, targetName))
            continue;
        const CString temp = inFolder(folder, tempName);
        if (!FileUtil::Exists(temp))
            continue;  // renamed before the save was cut short
        if (!platform::renameOverOwnFile(temp, inFolder(folder, targetName))) {
            logger.write("Cannot complete an interrupted save:", temp);
            ok = false;
        } else {
            ++completed;
        }
    }
    // The journal is kept after a failure so that the next call can try again; files already
    // renamed are skipped then, as their temporary names are gone.
    if (ok) {
        FileUtil::Delete(journal);
        CString note;
        note.Format("Completed an interrupted save of the library in %s (%d files)", folder.c_str(),
                    completed);
        logger.write(note);
    }
    return ok;
}

void DbFileSet::removeTemporaries(const CString& folder, const std::vector<CString>& targets) {
    for (const CString& target : targets) {
        CFileFind finder;
        for (BOOL more = finder.FindFile(inFolder(folder, target + ".tmp-*")); more;) {
            more = finder.FindNextFile();
            const CString name = finder.GetFileName();
            // Eleven is ".tmp-" plus six characters, so longer names that the pattern also matches
            // are left alone.
            if (finder.IsDirectory() || name.GetLength() != target.GetLength() + 11)
                continue;
            if (FileUtil::Delete(inFolder(folder, name)) == 0)
                logger.write("Removed the temporary file of an interrupted save:", name);
        }
    }
}
