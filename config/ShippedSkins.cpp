#include "config/ShippedSkins.h"

#include <cerrno>
#include <cstdio>
#include <cstring>
#include <string>
#include <vector>

#include "platform/AtomicFile.h"
#include "platform/CFile.h"
#include "platform/CFileFind.h"
#include "platform/Paths.h"
#include "util/FileUtil.h"
#include "util/Logger.h"

namespace {

std::vector<CString> entries(const CString& folder, bool folders) {
    std::vector<CString> names;
    CFileFind finder;
    BOOL more = finder.FindFile(folder + "/*");
    while (more) {
        more = finder.FindNextFile();
        if (finder.IsDots() || (finder.IsDirectory() ? 1 : 0) != (folders ? 1 : 0))
            continue;
        names.push_back(finder.GetFileName());
    }
    return names;
}

// Removes a flat folder of files (what a partial copy leaves).
void removeFlatFolder(const CString& folder) {
    for (const CString& name : entries(folder, false)) CFile::Remove(folder + "/" + name);
    std::remove(folder);
}

bool copyFolder(const CString& from, const CString& to, CString& error) {
    if (!platform::makeFolders(to)) {
        error = "cannot create " + to + ": " + std::strerror(errno);
        return false;
    }
    for (const CString& name : entries(from, false)) {
        std::string bytes;
        if (!platform::readWholeFile(from + "/" + name, bytes, &error) ||
            !platform::writeFileAtomically(to + "/" + name, bytes, &error)) {
            return false;
        }
    }
    return true;
}

}  // namespace

int ShippedSkins::copyMissing(const CString& source, const CString& skinsDir, CString* failures) {
    if (source.IsEmpty() || skinsDir.IsEmpty() || !FileUtil::IsDirectory(source))
        return 0;
    int copied = 0;
    for (const CString& skin : entries(source, true)) {
        const CString target = skinsDir + "/" + skin;
        if (FileUtil::Exists(target))
            continue;
        const CString partial = skinsDir + "/." + skin + ".partial";
        removeFlatFolder(partial);
        CString error;
        if (!copyFolder(source + "/" + skin, partial, error) || !CFile::Rename(partial, target)) {
            if (error.IsEmpty())
                error = CString("cannot rename ") + partial + ": " + std::strerror(errno);
            logger.write("Cannot copy the skin", skin, "to", skinsDir + ":", error);
            if (failures)
                *failures += "Cannot copy the skin " + skin + " to " + skinsDir + ":\r\n" + error +
                             "\r\n";
            removeFlatFolder(partial);
            continue;
        }
        logger.write("Copied the skin", skin, "to", skinsDir);
        ++copied;
    }
    return copied;
}
