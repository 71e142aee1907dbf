#include "library/UnreadableFolders.h"

#include <cstring>

void UnreadableFolders::add(const CString& folder, int error) {
    // The folder that stops the way is named, not each folder inside it, whichever of them
    // the scan met first.
    if (covers(folder))
        return;
    const std::string& name = folder.str();
    if (name == "/") {
        reasons_.clear();
    } else {
        // The folders inside it sort from "name/" up to "name0" ('0' follows '/').
        reasons_.erase(reasons_.lower_bound(name + '/'), reasons_.lower_bound(name + '0'));
    }
    reasons_.emplace(name, error);
}

void UnreadableFolders::add(const UnreadableFolders& other) {
    for (const auto& [folder, error] : other.reasons_) add(CString(folder), error);
}

bool UnreadableFolders::covers(const CString& path) const {
    if (reasons_.empty())
        return false;
    // Each leading part of the path, the whole path included, is looked up once: the cost
    // follows the depth of the path, not the number of folders noted.
    const std::string& whole = path.str();
    for (size_t slash = whole.find('/', 1); slash != std::string::npos;
         slash = whole.find('/', slash + 1)) {
        if (reasons_.count(whole.substr(0, slash)))
            return true;
    }
    if (!whole.empty() && whole[0] == '/' && reasons_.count("/"))
        return true;
    return reasons_.count(whole) > 0;
}

CStringArray UnreadableFolders::lines() const {
    CStringArray out;
    for (const auto& [folder, error] : reasons_)
        out.Add(CString(folder) + ": " + std::strerror(error));
    return out;
}
