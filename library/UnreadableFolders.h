// The folders a scan could not read, each with the system's reason: the listing failed
// (opendir or readdir), or a file found in the folder could no longer be reached when its tag
// was read. The scans treat them as they treat the mount point of a disk that is not
// mounted: the songs the library has in them stay, and the summary, the log and the output of
// `jukovant rebuild` name them.
//
// One scan's record; the scan's thread alone writes it, the caller reads it after the scan.
#pragma once

#include <map>
#include <string>

#include "platform/CString.h"
#include "platform/CStringArray.h"

class UnreadableFolders {
public:
    // Notes folder with error (an errno value). A folder noted before keeps its first reason;
    // a folder inside a noted one adds nothing, and a folder noted around others takes their
    // place.
    void add(const CString& folder, int error);
    // Notes every folder of other, as add() does, in byte order.
    void add(const UnreadableFolders& other);
    void clear() { reasons_.clear(); }
    bool empty() const { return reasons_.empty(); }
    int size() const { return static_cast<int>(reasons_.size()); }

    // Whether path is one of the folders or lies in one of them, at any depth.
    bool covers(const CString& path) const;
    // "folder: reason" for each folder, in byte order of the folders.
    CStringArray lines() const;

private:
    std::map<std::string, int> reasons_;
};
