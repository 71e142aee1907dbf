/*
 * Guards a tag write in two steps that share the saved metadata bytes, audio length and audio
 * hash. The first step fills them from the untouched file and must succeed before the write
 * starts; the second compares whatever the target name now leads to against them. On a mismatch
 * the undo path is chosen by whether the name still leads to the original inode, and the same
 * comparison then judges the undo. The original view has to stay open until the end, because after
 * a rename the undo reads the old contents through it.
 */
#include "JVTag/FlacWriteGuard.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>
#include <functional>
#include <string_view>

#include "JVTag/FlacMetadataWalk.h"
#include "platform/AtomicFile.h"
#include "platform/FileOpen.h"
#include "platform/FileView.h"

namespace {

// The audio is hashed one read at a time, so the split into pieces affects the result; both
// fingerprints must use this same size.
constexpr size_t kChunk = 1 << 20;

// Writes all of bytes at offset 0 of fd; false with errno set.
bool writeAtStart(int fd, std::string_view bytes) {
    // pwrite may write less than asked, so the loop goes on from done until every byte is out; an
    // interrupted call is simply tried again.
    size_t done = 0;
    while (done < bytes.size()) {
        const ssize_t n =
            pwrite(fd, bytes.data() + done, bytes.size() - done, static_cast<off_t>(done));
        if (n < 0 && errno == EINTR)
            continue;
        if (n <= 0)
            return false;
        done += static_cast<size_t>(n);
    }
    // Success is reported only after fsync, so a failed flush also counts as a failed undo.
    return fsync(fd) == 0;
}

}  // namespace

bool FlacWriteGuard::fingerprint(platform::FileView& file, uint64_t audioStart, uint64_t& length,
                                 uint64_t& hash) {
    // A 5,000,000 byte file with audio from 8192 has length 4,991,808. An audioStart at or past
    // the end gives length 0, no reads and the starting hash.
    length = file.size() > audioStart ? file.size() - audioStart : 0;
    hash = 14695981039346656037ull;
    std::string chunk(kChunk, '\0');
    // Pieces are counted from audioStart, not from offset 0, so the same audio gives the same hash
    // when the metadata before it grew or shrank.
    for (uint64_t at = audioStart; at < file.size();) {
        const ssize_t got = file.readAt(at, chunk.data(), chunk.size());
        if (got <= 0)
            return false;
        const size_t piece =
            std::hash<std::string_view>()(std::string_view(chunk.data(), static_cast<size_t>(got)));
        // The multiplication after each xor makes the order of the pieces count. std::hash need
        // only agree within one run of the program, which is enough because the fingerprint is
        // kept in memory.
        hash = (hash ^ piece) * 1099511628211ull;
        at += static_cast<uint64_t>(got);
    }
    return true;
}

bool FlacWriteGuard::take(platform::FileView& original, CString& reason) {
    FlacMetadataWalk walk;
    if (!walk.read(original)) {
        // What did not add up before the walk lost its way says most.
        reason = walk.unsound().IsEmpty() ? walk.error() : walk.unsound() + "; " + walk.error();
        return false;
    }
    // The walk can reach the audio and still have noted blocks that do not add up, so a successful
    // read alone does not let the write go ahead.
    if (!walk.unsound().IsEmpty()) {
        reason = walk.unsound();
        return false;
    }
    metadata_.resize(static_cast<size_t>(walk.audioStart()));
    if (original.readAt(0, metadata_.data(), metadata_.size()) !=
            static_cast<ssize_t>(metadata_.size()) ||
        !fingerprint(original, walk.audioStart(), audioLength_, audioHash_)) {
        reason = CString("cannot read the file: ") + std::strerror(errno);
        return false;
    }
    return true;
}

CString FlacWriteGuard::check(const CString& target) {
    // The target is opened afresh by name, since the write may have put a new file there that the
    // original view does not show.
    platform::FileView written;
    if (!written.open(target))
        return written.error();
    FlacMetadataWalk walk;
    if (!walk.read(written))
        return "its metadata no longer reads: " + walk.error();
    if (!walk.unsound().IsEmpty())
        return "its metadata no longer adds up: " + walk.unsound();
    uint64_t length = 0, hash = 0;
    if (!fingerprint(written, walk.audioStart(), length, hash))
        return CString("cannot read it back: ") + std::strerror(errno);
    if (length != audioLength_ || hash != audioHash_)
        return "its audio frames moved or changed";
    return CString();
}

bool FlacWriteGuard::confirm(const CString& target, platform::FileView& original, CString& reason) {
    const CString fault = check(target);
    if (fault.IsEmpty())
        return true;
    CString undo;
    if (restore(target, original, undo))
        reason = "the write damaged the file (" + fault + "); it was put back as it was";
    else
        reason = "the write damaged the file (" + fault + ") and it could not be put back: " + undo;
    return false;
}

bool FlacWriteGuard::restore(const CString& target, platform::FileView& original, CString& reason) {
    struct stat now {};
    // Device and inode together identify a file: equal means the write changed the original
    // itself, so its old bytes are gone from the view too and must come from metadata_.
    if (stat(target, &now) == 0 && now.st_dev == original.status().st_dev &&
        now.st_ino == original.status().st_ino) {
        return restoreInPlace(target, original, reason);
    }
    // The write renamed a new file over the name: the original is still there to be read
    // through the view, and is copied back whole.
    platform::AtomicFile copy(target);
    if (!copy.openWritable()) {
        reason = copy.error();
        return false;
    }
    std::string chunk(kChunk, '\0');
    for (uint64_t at = 0; at < original.size();) {
        const ssize_t got = original.readAt(at, chunk.data(), chunk.size());
        if (got <= 0 || !copy.write(chunk.data(), static_cast<size_t>(got))) {
            reason = copy.error().IsEmpty() ? CString("cannot read the original") : copy.error();
            return false;
        }
        at += static_cast<uint64_t>(got);
    }
    if (!copy.commit()) {
        reason = copy.error();
        return false;
    }
    return check(target).IsEmpty();
}

bool FlacWriteGuard::restoreInPlace(const CString& target, platform::FileView& original,
                                    CString& reason) {
    const int fd =
        platform::openFile(target, O_WRONLY | O_CLOEXEC | O_NOFOLLOW | O_NOCTTY | O_NONBLOCK);
    struct stat st {};
    bool ok = fd >= 0 && fstat(fd, &st) == 0;
    // The name is compared again on the opened descriptor, because it could have been given to
    // another file since the stat in restore().
    if (ok && (st.st_ino != original.status().st_ino || st.st_dev != original.status().st_dev)) {
        errno = ESTALE;  // another file came to the name meanwhile: it is not written
        ok = false;
    }
    // A write in place leaves the file's length; one that did not is cut back to it.
    if (ok && static_cast<uint64_t>(st.st_size) != original.size())
        ok = ftruncate(fd, static_cast<off_t>(original.size())) == 0;
    ok = ok && writeAtStart(fd, metadata_);
    // errno is saved before close, which may overwrite it.
    const int err = errno;
    if (fd >= 0)
        ::close(fd);
    if (!ok) {
        reason = CString("cannot write ") + target + ": " + std::strerror(err);
        return false;
    }
    reason = check(target);
    return reason.IsEmpty();
}
