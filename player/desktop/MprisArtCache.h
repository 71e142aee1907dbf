// The album art of a song as a picture file the desktop can show (MPRIS's mpris:artUrl): the
// picture the tags hold, or a picture file in the song's folder, read as the window's album
// art reads it and kept in a folder of the user's cache, one file per picture, named by its
// content so that the songs of an album share one. User-interface thread.
#pragma once

#include <vector>

#include "platform/CString.h"
#include "platform/WinTypes.h"
#include "player/playback/TrackReader.h"

class MprisArtCache {
public:
    // reader outlives the cache; folder is made (for the user alone) when a picture comes.
    MprisArtCache(TrackReader& reader, const CString& folder);

    // <cache>/jukovant/art, <cache> being $XDG_CACHE_HOME or ~/.cache; "" with neither.
    static CString defaultFolder();

    // The picture file of the song's art; "" when it has none or it cannot be kept (logged
    // once).
    CString pictureFor(const CString& songFile, const CString& album);

private:
    CString keep(const std::vector<BYTE>& picture);

    TrackReader& reader_;
    CString folder_;
    bool failureLogged_ = false;
};
