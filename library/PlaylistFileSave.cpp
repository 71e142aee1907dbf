#include "library/PlaylistFileSave.h"

#include <sys/stat.h>

#include "platform/AtomicFile.h"
#include "util/Logger.h"

bool PlaylistFileSave::save(std::string_view text) {
    platform::AtomicFile file(path_);
    bool ok = file.open() && file.write(text) && file.prepare();
    if (ok) {
        reached(Step::kWritten);
        if (!keepAs_.IsEmpty()) {
            keepOld();
            reached(Step::kKept);
        }
        ok = file.commit();
    }
    error_ = ok ? CString() : file.error();
    return ok;
}

void PlaylistFileSave::keepOld() {
    struct stat st {};
    if (::lstat(path_, &st) != 0)
        return;
    if (!S_ISREG(st.st_mode)) {
        logger.write("savePlaylist: not kept as", keepAs_ + ", no regular file:", path_);
        return;
    }
    if (st.st_size == 0)
        return;
    CString reason;
    if (!platform::copyFileAtomically(path_, keepAs_, reason))
        logger.write("savePlaylist: cannot keep the last playlist:", reason);
}
