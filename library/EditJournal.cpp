/*
 * Keeps a list of paths as a text file, one path a line. begin() writes the whole note anew,
 * interrupted() reads it back without removing it, and end() deletes it. With an empty folder name
 * none of them touches the disk.
 */
#include "library/EditJournal.h"

#include <string>

#include "platform/AtomicFile.h"
#include "util/FileUtil.h"
#include "util/Logger.h"

namespace {

CString notePath(const CString& dataFolder) {
    return dataFolder + "/" + EditJournal::kName;
}

}  // namespace

bool EditJournal::begin(const CString& dataFolder, const std::vector<CString>& paths) {
    if (dataFolder.IsEmpty())
        return false;
    std::string text;
    for (const CString& path : paths) {
        // Such a path would read back as two; it is left out, and begin() can still return true.
        if (path.Find('\n') >= 0 || path.Find('\r') >= 0)
            continue;
        text += path.str();
        text += '\n';
    }
    CString error;
    if (!platform::writeFileAtomically(notePath(dataFolder), text, &error)) {
        logger.write("The tag edit goes on without its note:", error);
        return false;
    }
    return true;
}

void EditJournal::end(const CString& dataFolder) {
    if (!dataFolder.IsEmpty())
        FileUtil::Delete(notePath(dataFolder));
}

std::vector<CString> EditJournal::interrupted(const CString& dataFolder) {
    std::vector<CString> paths;
    if (dataFolder.IsEmpty() || !FileUtil::Exists(notePath(dataFolder)))
        return paths;
    std::string text;
    CString error;
    if (!platform::readOwnFile(notePath(dataFolder), text, error)) {
        logger.write("Cannot read the note of an interrupted tag edit:", error);
        return paths;
    }
    size_t start = 0;
    while (start < text.size()) {
        size_t end = text.find('\n', start);
        // A last line without '\n' ends with the text: in "a\nb" end becomes 3, "b" is taken, and
        // start = 4 stops the loop.
        if (end == std::string::npos)
            end = text.size();
        if (end > start)
            paths.emplace_back(text.substr(start, end - start).c_str());
        start = end + 1;
    }
    return paths;
}
