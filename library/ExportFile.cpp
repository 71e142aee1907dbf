#include "library/ExportFile.h"

#include <sys/stat.h>

#include "util/Logger.h"

namespace {

// An export truncates its file in place, so a symbolic link at the output name would have it
// overwrite whatever the link leads to (another user may plant one in a shared folder). Such
// a link is refused and left as it is, with the file it leads to. Only a link to a character
// device (a terminal, /dev/null) is followed: a device has no contents to lose.
bool mayFollow(const CString& path, CString& reason) {
    struct stat link {};
    if (lstat(path, &link) != 0 || !S_ISLNK(link.st_mode))
        return true;
    struct stat target {};
    if (stat(path, &target) == 0 && S_ISCHR(target.st_mode))
        return true;
    reason = path + " is a symbolic link to another file; the export does not write through it";
    return false;
}

}  // namespace

bool ExportFile::open(const CString& path) {
    reason.Empty();
    pending.clear();
    if (!mayFollow(path, reason) || !file.Open(path, CFile::modeCreate | CFile::modeWrite)) {
        if (reason.IsEmpty())
            reason = file.GetError();
        logger.write("The export cannot open", path + ":", reason);
        return false;
    }
    return true;
}

void ExportFile::writeLine(const CString& line) {
    if (failed() || !file.IsOpen())
        return;
    pending += line.str();
    pending += "\r\n";
    if (pending.size() >= kChunk)
        flush();
}

void ExportFile::flush() {
    if (!pending.empty() && !failed() &&
        !file.Write(pending.data(), static_cast<UINT>(pending.size())))
        reason = file.GetError();
    pending.clear();
}

bool ExportFile::close() {
    if (file.IsOpen()) {
        flush();
        file.Close();
    }
    return !failed();
}
