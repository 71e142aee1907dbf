// The walk of a scan through one music folder after another: it hands the audio files it
// finds on in the order of their paths and notes the folders it cannot list.
#pragma once

#include <functional>
#include <string>
#include <string_view>
#include <vector>

#include "library/MFiles.h"
#include "library/UnreadableFolders.h"
#include "platform/CFile.h"
#include "platform/CString.h"
#include "platform/CStringArray.h"
#include "platform/CStringList.h"
#include "util/ProgressDialog.h"

namespace mdb {

// What a walk does with the audio files it finds: found() for each, and folderListed()
// after the files of each folder.
class FoundFiles {
public:
    virtual ~FoundFiles() = default;
    virtual void found(const CString& path) = 0;
    virtual void folderListed() {}
};

class FolderWalk {
public:
    struct Setup {
        // Shows the folder walked; its abort flag stops the walk. May be null.
        ProgressDialog* dialog = nullptr;
        // In normal form and byte order.
        const CStringArray* exclusions = nullptr;
        // The library's file list; with skipKnown, its files not newer than lastScan are
        // left out (and marked seen).
        const MFiles* known = nullptr;
        bool skipKnown = false;
        CFileStatus lastScan;
        // The extensions of the audio files, in lower case.
        const CStringList* extensions = nullptr;
        // Tests: an errno value taken as the failure of reading the entries of folder (after
        // they were read); 0, or an empty function: none.
        std::function<int(const CString& folder)> listFault;
    };
    // The folders that cannot be listed go into unreadable.
    FolderWalk(Setup setup, UnreadableFolders& unreadable);

    // Hands the audio files under folder (or folder itself, when it is a file) to songsFound.
    // They come in the order of their paths (jv_strcmp) within folder: a folder's entries are
    // walked in the order of their names, a subfolder's name taken as followed by '/'. A
    // folder that cannot be listed goes into unreadable, none of its entries taken.
    void walk(const CString& folder, FoundFiles& songsFound);
    // The same, appending to a list.
    void walk(const CString& folder, CStringArray& songsFound);

    // 1 at the index of each file of the known list that the walk met, so that only the
    // others need a look to tell whether they are gone.
    bool seen(int index) const;
    // Whether a file of that name would be taken for a song (its extension is one of ours).
    static bool isAudioName(const CStringList& extensions, std::string_view name);

private:
    struct Entry;
    enum class Listing { kListed, kNotOpened, kUnreadable };
    // What is at a path of the walk that opendir refused with openError: a folder that
    // cannot be read (noted), nothing, or a single file (an entry of the folder list).
    void walkSingleFile(const CString& folder, int openError, FoundFiles& songsFound);
    // Lists folder's entries into entries; kUnreadable when the listing failed (noted).
    Listing list(const CString& folder, std::vector<Entry>& entries, int& openError);
    // Whether the walk takes the file name, in the folder open as folderFd (or AT_FDCWD
    // with the whole path as name), any further.
    bool takesFile(int folderFd, const std::string& name, const CString& path);
    void addFound(FoundFiles& songsFound, const CString& path) const;
    bool aborted() const;

    Setup setup_;
    UnreadableFolders& unreadable_;
    std::vector<unsigned char> seen_;
};

}  // namespace mdb
