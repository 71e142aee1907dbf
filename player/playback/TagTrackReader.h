/*
 * Overrides all three reads of TrackReader, readSong() included, whose base version would give a
 * null song.
 */
#pragma once

#include "player/playback/TrackReader.h"

// The tag library's reader.
class TagTrackReader : public TrackReader {
public:
    CString readComments(const CString& file, double* gain) override;
    SongPtr readSong(const CString& file) override;
    bool readPicture(const CString& file, const CString& album,
                     std::vector<BYTE>& picture) override;
};
