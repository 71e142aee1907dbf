/*
 * Guards the tag library for the play loop: a path reaches it only if it names a regular file, and
 * otherwise the caller gets an empty result at once.
 */
#include <filesystem>
#include <memory>
#include <system_error>

#include "JVTag/JVTag.h"
#include "library/MusicLib.h"
#include "player/playback/TagTrackReader.h"

namespace {

// The tag readers open what they are given: a FIFO would hold the user-interface thread
// until something writes to it.
bool isRegularFile(const CString& file) {
    // The error_code form reports a missing or unreachable file as false instead of throwing.
    std::error_code error;
    return std::filesystem::is_regular_file(file.c_str(), error);
}

}  // namespace

CString TagTrackReader::readComments(const CString& file, double* gain) {
    if (!isRegularFile(file))
        return "";
    return mdb::MusicLib::readComments(file, gain);
}

SongPtr TagTrackReader::readSong(const CString& file) {
    if (!isRegularFile(file))
        return {};
    return mdb::MusicLib::createSongFromFile(file);
}

bool TagTrackReader::readPicture(const CString& file, const CString& album,
                                 std::vector<BYTE>& picture) {
    if (!isRegularFile(file))
        return false;
    JVTag tag;
    BYTE* data = nullptr;
    int size = 0;
    // The buffer handed out is ours to free, also when the call fails after setting it.
    if (!tag.getArt(file, &data, &size, album) || !data) {
        delete[] data;
        return false;
    }
    // Owned before the copy, so the buffer is freed even if assign throws.
    std::unique_ptr<BYTE[]> owned(data);
    // A size of zero or less gives an empty picture, still reported as true.
    picture.assign(data, data + (size > 0 ? size : 0));
    return true;
}
