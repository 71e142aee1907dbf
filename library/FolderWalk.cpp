#include "library/FolderWalk.h"

#include <dirent.h>
#include <errno.h>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cstring>

#include "library/ScanFiling.h"
#include "platform/TempLeftovers.h"
#include "util/Logger.h"
#include "util/String.h"

namespace mdb {

// An entry of a folder being walked; skip: a known file that has not changed.
struct FolderWalk::Entry {
    std::string name;
    bool folder = false;
    bool skip = false;
};

namespace {

// The order in which a folder's entries are walked: by name, a subfolder's name taken as
// followed by '/', which is the order of the paths under them (jv_strcmp): "Album 2/x" comes
// before "Album/x", and a file "Album" before both.
template <typename Entry>
bool walksBefore(const Entry& a, const Entry& b) {
    const size_t common = std::min(a.name.size(), b.name.size());
    const int order = std::memcmp(a.name.data(), b.name.data(), common);
    if (order != 0)
        return order < 0;
    const auto after = [common](const Entry& e) -> unsigned {
        return common < e.name.size() ? static_cast<unsigned char>(e.name[common])
               : e.folder             ? unsigned{'/'}
                                      : 0u;
    };
    return after(a) < after(b);
}

// Whether the file name (in the folder open as folderFd, or a whole path with AT_FDCWD) was
// modified after the last scan; never when there was none. A file that cannot be read
// counts as unchanged, as its tag could not be read anyway. One status call, no opening.
bool newerAt(int folderFd, const char* name, const CFileStatus& lastScan) {
    const time_t last = lastScan.m_mtime.GetTime();
    if (last == 0)
        return false;
    struct stat st {};
    return fstatat(folderFd, name, &st, 0) == 0 && st.st_mtime > last &&
           faccessat(folderFd, name, R_OK, 0) == 0;
}

// A folder the walk cannot list: logged, and noted so that its songs stay.
void noteUnreadableFolder(UnreadableFolders& unreadable, const CString& folder, int error) {
    logger.write("Cannot list the folder", folder + ":", std::strerror(error),
                 "- its songs are kept");
    unreadable.add(folder, error);
}

}  // namespace

FolderWalk::FolderWalk(Setup setup, UnreadableFolders& unreadable)
    : setup_(std::move(setup)), unreadable_(unreadable) {
    if (setup_.known)
        seen_.assign(static_cast<size_t>(setup_.known->getSize()), 0);
}

bool FolderWalk::seen(int index) const {
    return index >= 0 && index < static_cast<int>(seen_.size()) &&
           seen_[static_cast<size_t>(index)];
}

bool FolderWalk::aborted() const {
    return setup_.dialog && setup_.dialog->aborted.load() != 0;
}

void FolderWalk::walk(const CString& folder, CStringArray& songsFound) {
    struct Append : FoundFiles {
        CStringArray& to;
        explicit Append(CStringArray& to) : to(to) {}
        void found(const CString& path) override { to.Add(path); }
    } append(songsFound);
    walk(folder, append);
}

void FolderWalk::walk(const CString& folder, FoundFiles& songsFound) {
    const bool endsWithSlash = !folder.IsEmpty() && folder[folder.GetLength() - 1] == '/';
    const CString prefix = endsWithSlash ? folder : folder + "/";
    if (setup_.dialog)
        setup_.dialog->setLine2(folder);
    // Every entry is listed and every known file looked at while the folder is open; the
    // subfolders are walked after it is closed, so a deep tree holds one folder open at once.
    std::vector<Entry> entries;
    int openError = 0;
    const Listing listing = list(folder, entries, openError);
    if (listing == Listing::kNotOpened)
        walkSingleFile(folder, openError, songsFound);
    if (listing != Listing::kListed)
        return;
    std::sort(entries.begin(), entries.end(), walksBefore<Entry>);
    const CStringArray& exclusions = *setup_.exclusions;
    for (const Entry& entry : entries) {
        if (aborted())
            break;
        if (entry.skip)
            continue;
        const CString path = prefix + entry.name;
        if (!entry.folder) {
            addFound(songsFound, path);
        } else if (String::CStringArrayContains(exclusions, path)) {
            logger.log("excluded", path);
        } else {
            songsFound.folderListed();
            walk(path, songsFound);
        }
    }
    songsFound.folderListed();
}

FolderWalk::Listing FolderWalk::list(const CString& folder, std::vector<Entry>& entries,
                                     int& openError) {
    DIR* dir = opendir(folder);
    if (!dir) {
        openError = errno;
        return Listing::kNotOpened;
    }
    const CString prefix = folder.Right(1) == "/" ? folder : folder + "/";
    // The temporary files that tag writes killed before their rename left beside songs.
    std::vector<std::string> leftovers;
    int listError = 0;
    // Only a known file of a new/modified search costs a status call: the kind of every
    // other entry comes with its name.
    for (;;) {
        // readdir tells its end from its failure only through errno.
        errno = 0;
        const dirent* d = readdir(dir);
        if (!d) {
            listError = errno;
            break;
        }
        if (d->d_name[0] == '.')
            continue;
        const std::string_view written = platform::temporaryTargetOf(d->d_name);
        if (!written.empty() && d->d_type != DT_DIR && isAudioName(*setup_.extensions, written)) {
            leftovers.emplace_back(d->d_name);
            continue;
        }
        Entry entry{d->d_name, d->d_type == DT_DIR};
        if (d->d_type == DT_UNKNOWN) {
            struct stat st {};
            entry.folder = fstatat(dirfd(dir), d->d_name, &st, AT_SYMLINK_NOFOLLOW) == 0 &&
                           S_ISDIR(st.st_mode);
        }
        if (!entry.folder && setup_.skipKnown)
            entry.skip = !takesFile(dirfd(dir), entry.name, prefix + entry.name);
        entries.push_back(std::move(entry));
    }
    closedir(dir);
    if (listError == 0 && setup_.listFault)
        listError = setup_.listFault(folder);
    // A listing cut short leaves out the files after the failure, which a rebuild would drop:
    // the folder as a whole counts as not read.
    if (listError != 0) {
        noteUnreadableFolder(unreadable_, folder, listError);
        return Listing::kUnreadable;
    }
    for (const std::string& name : leftovers)
        platform::removeLeftoverTemporary(folder, name.c_str());
    return Listing::kListed;
}

void FolderWalk::walkSingleFile(const CString& folder, int openError, FoundFiles& songsFound) {
    struct stat st {};
    const int statError = stat(folder, &st) == 0 ? 0 : errno;
    if (statError == 0 && S_ISDIR(st.st_mode)) {
        noteUnreadableFolder(unreadable_, folder, openError);
        return;
    }
    // What is there cannot be looked at (a folder on the way cannot be searched, a disk
    // error): it counts as a folder that cannot be read.
    if (statError != 0 && !ScanFiling::isGoneError(statError)) {
        noteUnreadableFolder(unreadable_, folder, statError);
        return;
    }
    // An entry of the folder list may be a single file.
    if (lstat(folder, &st) != 0) {
        logger.write("Not found:", folder);
        return;
    }
    const int slash = folder.ReverseFind('/');
    const CString name = folder.Mid(slash + 1);
    if (!name.IsEmpty() && name[0] != '.' && takesFile(AT_FDCWD, folder.str(), folder))
        addFound(songsFound, folder);
}

bool FolderWalk::takesFile(int folderFd, const std::string& name, const CString& path) {
    int index = 0;
    if (!setup_.skipKnown || !setup_.known || !setup_.known->find(path, index))
        return true;
    if (index < static_cast<int>(seen_.size()))
        seen_[static_cast<size_t>(index)] = 1;
    return newerAt(folderFd, name.c_str(), setup_.lastScan);
}

bool FolderWalk::isAudioName(const CStringList& extensions, std::string_view name) {
    // The name ends at a zero byte; its extension follows its last '.' after the first
    // character, in ASCII lower case (FExtension, String::toLower), without a copy of the
    // name.
    name = name.substr(0, name.find('\0'));
    const size_t dot = name.rfind('.');
    const std::string_view ext =
        dot == std::string_view::npos || dot < 1 ? std::string_view() : name.substr(dot + 1);
    const auto lower = [](char c) { return c >= 'A' && c <= 'Z' ? static_cast<char>(c + 32) : c; };
    for (POSITION pos = extensions.GetHeadPosition(); pos;) {
        const std::string& known = extensions.GetNext(pos).str();
        if (known.size() == ext.size() && std::equal(ext.begin(), ext.end(), known.begin(),
                                                     [&](char a, char b) { return lower(a) == b; }))
            return true;
    }
    return false;
}

void FolderWalk::addFound(FoundFiles& songsFound, const CString& path) const {
    if (String::CStringArrayContains(*setup_.exclusions, path)) {
        logger.log("excluded", path);
        return;
    }
    if (isAudioName(*setup_.extensions, path.str()))
        songsFound.found(path);
}

}  // namespace mdb
