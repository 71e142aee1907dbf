// Chooses the album-art picture for a song: the tag's picture (or a picture file in the
// track's folder), else the skin's default picture. The same file, or the same genre,
// artist and album as last time, is not loaded again. The very first picture after start-up
// is always the default one. User-interface thread.
#pragma once

#include "platform/CString.h"
#include "player/PlayerView.h"
#include "player/TrackReader.h"

class AlbumArt {
public:
    // A tag picture must be larger than this to be shown.
    static constexpr int kMinPictureBytes = 51;

    // Both outlive the chooser.
    AlbumArt(PlayerView& view, TrackReader& reader);

    // The skin's "AlbumArtDefault.bmp"; empty when the skin has none.
    void setDefaultAlbumArt(const CString& path) { defaultAlbumArt = path; }
    // The library lists' current selections; curAlbum is " all" while all albums are listed.
    void setLibrarySelection(const CString& genre, const CString& artist, const CString& album);

    // An empty file shows the default picture.
    void showAlbumArt(const CString& file, const CString& album);
    void clearAlbumArt();

private:
    PlayerView& view_;
    TrackReader& reader_;
    CString defaultAlbumArt;
    CString lastArtFile;
    CString lastArtKey;
    CString curGenre;
    CString curArtist;
    CString curAlbum;
    bool firstAlbumArt = true;
};
