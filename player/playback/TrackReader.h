// What the player reads from the tags of the file it plays: the comments with the
// ReplayGain track gain, the album picture, and the song's tags for a quick play. The program reads them through the tag
// library; tests give their own.
#pragma once

#include <vector>

#include "library/CSong.h"
#include "platform/CString.h"
#include "platform/WinTypes.h"

class TrackReader {
public:
    virtual ~TrackReader() = default;
    // The comment text; *gain receives the track gain in dB when the file has one and is
    // left alone otherwise.
    virtual CString readComments(const CString& file, double* gain) = 0;
    // The tag's picture, else a picture file in the track's folder; false when neither.
    virtual bool readPicture(const CString& file, const CString& album,
                             std::vector<BYTE>& picture) = 0;
    // The song as the library reads it from file; null when the reader has none to give.
    virtual SongPtr readSong(const CString& /*file*/) { return {}; }
};
