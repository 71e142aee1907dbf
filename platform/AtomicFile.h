// Replaces a file as a whole: the new contents go to a temporary file in the same folder,
// which is synced and renamed over the target only on commit. A crash, a full disk or a
// destructor without commit leaves the old file exactly as it was. The rename replaces
// whatever is at the target's name, a symbolic link included, and never writes through one.
#pragma once

#include <sys/types.h>

#include <optional>
#include <string_view>

#include "platform/CFile.h"
#include "platform/CString.h"
#include "platform/FileStamp.h"

namespace platform {

// Whose file a writer replaces, which decides what a new file and a link at its name get.
enum class FileOwner {
    // One of the program's own files (see LinkAside.h): a new one is made 0600, whatever the
    // umask, and a symbolic link at its name is set aside before the rename, with a line in the
    // platform log.
    kProgram,
    // A file where the user says (a picture jvtag writes out): a new one gets the usual
    // permissions (0666 less the umask), and a link at its name is replaced by the rename.
    kUser,
};

class AtomicFile {
public:
    explicit AtomicFile(const char* path, FileOwner owner = FileOwner::kProgram);
    AtomicFile(const AtomicFile&) = delete;
    AtomicFile& operator=(const AtomicFile&) = delete;
    ~AtomicFile();  // discards an uncommitted temporary file

    // The permissions of the replacement, in place of those open() chooses: the ones of the
    // regular file being replaced, else those of a new file (see FileOwner). Before open().
    void setMode(mode_t mode) { mode_ = mode; }
    // Makes commit() replace the target only while its name still holds the file of stamp
    // (holdsSameFile): one read for the new contents must not be lost to them when another
    // program replaced or changed it meanwhile. Before commit().
    void expectTarget(const FileStamp& stamp) { expected_ = stamp; }
    // Creates the temporary file; FALSE when that is impossible (see error()).
    bool open();
    // open() for a file that must be replaced only by someone who may write it (an audio
    // file): an existing target the user may not write is refused (EACCES) before anything
    // is created. A rename needs only the folder's permission, so open() alone would
    // replace a read-only file. The temporary files that killed writes of the target left
    // beside it are removed first (TempLeftovers.h).
    bool openWritable();
    bool write(const void* data, size_t size);
    bool write(std::string_view bytes) { return write(bytes.data(), bytes.size()); }
    // Syncs and closes the temporary file, which stays under tempPath() until commit() or
    // the destructor. Lets a caller write several files completely before renaming any.
    bool prepare();
    // Syncs, closes (unless prepare() did) and renames the temporary file over the target.
    // After a failure nothing of the target has changed and the temporary file is gone.
    bool commit();

    const CString& path() const { return path_; }
    const CString& tempPath() const { return temp_; }
    const CString& error() const { return error_; }

private:
    void discard();
    void releaseHold();
    bool fail(const char* what);

    CString path_;
    CString temp_;
    CString error_;
    FileOwner owner_;
    std::optional<mode_t> mode_;
    std::optional<FileStamp> expected_;
    int fd_ = -1;
    // A second descriptor of the temporary file that keeps its flock from open() until the
    // name is gone (renamed or removed), so that no one takes it for a leftover of a killed
    // writer meanwhile (TempLeftovers.h).
    int holdFd_ = -1;
    bool failed_ = false;
    bool prepared_ = false;
};

// Whether the user may write the existing file at path (a missing file counts as
// writable); FALSE with the reason in error when not.
bool mayWrite(const char* path, CString* error = nullptr);

// Writes bytes to path through an AtomicFile; on failure error (when given) holds the reason.
bool writeFileAtomically(const char* path, std::string_view bytes, CString* error = nullptr,
                         FileOwner owner = FileOwner::kProgram);

// Reads a whole file; FALSE (with the reason) when it cannot be opened or read.
bool readWholeFile(const char* path, std::string& bytes, CString* error = nullptr);
// readWholeFile for a file the program itself replaces by a rename: a symbolic link at path
// is refused (Links::kRefuse) as well as anything but a regular file. FALSE with the reason
// in error and errno as the failing call left it (ENOENT for a missing file).
bool readOwnFile(const char* path, std::string& bytes, CString& error);

// Replaces to as a whole with the contents of the regular file from, which stays as it is:
// from is hard-linked under a temporary name beside to ("<to>.tmp-XXXXXX") and that name is
// renamed over to, so a crash leaves to as it was or as from is. Where the file system
// refuses the link, a copy is written through an AtomicFile instead. to is one of the
// program's own files: a symbolic link at its name is set aside (renameOverOwnFile). A
// symbolic link at from is refused (ELOOP): the copy is of the file itself. FALSE with the
// reason in error.
bool copyFileAtomically(const char* from, const char* to, CString& error);

}  // namespace platform
