#include "platform/CFileFind.h"

#include <dirent.h>
#include <fnmatch.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cstring>

namespace {

bool hasWildcards(const CString& s) {
    return s.FindOneOf("*?[") >= 0;
}

CString joinPath(const CString& folder, const CString& name) {
    if (folder.IsEmpty())
        return name;
    if (folder[folder.GetLength() - 1] == '/')
        return folder + name;
    return folder + "/" + name;
}

}  // namespace

BOOL CFileFind::FindFile(const char* pattern) {
    Close();
    CString full = pattern ? CString(pattern) : CString("*");
    const int slash = full.ReverseFind('/');
    CString name = slash < 0 ? full : full.Mid(slash + 1);
    root_ = slash < 0 ? CString() : (slash == 0 ? CString("/") : full.Left(slash));

    if (!hasWildcards(name)) {
        struct stat st {};
        if (name.IsEmpty() || lstat(joinPath(root_, name), &st) != 0)
            return FALSE;
        entries_.push_back(Entry{name});
        return TRUE;
    }
    const bool all = name == "*" || name == "*.*";
    DIR* dir = opendir(root_.IsEmpty() ? "." : root_.c_str());
    if (!dir)
        return FALSE;
    while (const dirent* d = readdir(dir)) {
        if (all || fnmatch(name, d->d_name, 0) == 0)
            entries_.push_back(Entry{CString(d->d_name)});
    }
    closedir(dir);
    std::sort(entries_.begin(), entries_.end(),
              [](const Entry& a, const Entry& b) { return std::strcmp(a.name, b.name) < 0; });
    return entries_.empty() ? FALSE : TRUE;
}

BOOL CFileFind::FindNextFile() {
    if (next_ >= static_cast<int>(entries_.size()))
        return FALSE;
    Entry& e = entries_[static_cast<size_t>(next_++)];
    struct stat st {};
    const CString path = joinPath(root_, e.name);
    if (lstat(path, &st) == 0) {
        e.isLink = S_ISLNK(st.st_mode);
        if (e.isLink) {
            struct stat target {};
            if (stat(path, &target) == 0 && !S_ISDIR(target.st_mode))
                st = target;
        }
        e.isDir = S_ISDIR(st.st_mode) && !e.isLink;
        e.size = static_cast<uint64_t>(st.st_size);
        e.mtime = st.st_mtime;
        e.readOnly = access(path, W_OK) != 0;
    }
    e.statted = true;
    return next_ < static_cast<int>(entries_.size()) ? TRUE : FALSE;
}

void CFileFind::Close() {
    entries_.clear();
    root_.Empty();
    next_ = 0;
}

const CFileFind::Entry& CFileFind::current() const {
    if (next_ == 0)
        return empty_;
    return entries_[static_cast<size_t>(next_ - 1)];
}

CString CFileFind::GetFileName() const {
    return current().name;
}

CString CFileFind::GetFilePath() const {
    return joinPath(root_, current().name);
}

CString CFileFind::GetFileTitle() const {
    const CString& name = current().name;
    const int dot = name.ReverseFind('.');
    return dot <= 0 ? name : name.Left(dot);
}

BOOL CFileFind::GetLastWriteTime(CTime& time) const {
    if (next_ == 0)
        return FALSE;
    time = CTime(current().mtime);
    return TRUE;
}

BOOL CFileFind::IsDots() const {
    const CString& name = current().name;
    return name == "." || name == "..";
}

BOOL CFileFind::IsHidden() const {
    const CString& name = current().name;
    return !name.IsEmpty() && name[0] == '.' && !IsDots();
}
