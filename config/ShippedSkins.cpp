#include "config/ShippedSkins.h"

#include <cstdio>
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
        error = "cannot create " + to;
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

int ShippedSkins::copyMissing(const CString& source, const CString& skinsDir) {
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
            logger.write("Cannot copy the skin", skin, "to", skinsDir + ":",
                         error.IsEmpty() ? CString("rename failed") : error);
            removeFlatFolder(partial);
            continue;
        }
        logger.write("Copied the skin", skin, "to", skinsDir);
        ++copied;
    }
    return copied;
}
