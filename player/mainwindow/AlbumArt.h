// Chooses the album-art picture for the playing song: the tag's picture (or a picture file in
// the track's folder), else the skin's default picture. The same file, or a song of the same
// genre, artist and album as last time, is not loaded again; the picture on show is kept, so that
// a new layout of the view shows it again. The picture is fetched (by the window's fetcher away
// from the user-interface thread) and shown when it comes, unless another song was chosen
// meanwhile. It listens to the play loop: each song the loop takes up from the playlist is
// shown; a quick play leaves the picture as it is.
// User-interface thread.
#pragma once

#include <cstdint>
#include <vector>
#include "platform/CString.h"

#include "player/playback/PictureFetcher.h"
#include "player/playback/PlayerEvents.h"
#include "player/playback/PlayerView.h"

class AlbumArt : public PlayerEvents::Listener {
public:
    // A tag picture must be larger than this to be shown.
    static constexpr int kMinPictureBytes = 51;

    // Both outlive the chooser.
    AlbumArt(PlayerView& view, PictureFetcher& fetcher);

    // The skin's "AlbumArtDefault.bmp"; empty when the skin has none.
    void setDefaultAlbumArt(const CString& path) { defaultAlbumArt = path; }
    // The genre and artist of the song whose picture comes next: with the album handed to
    // showAlbumArt they tell which songs share a picture.
    void setAlbumKey(const CString& genre, const CString& artist);

    // An empty file shows the default picture.
    void showAlbumArt(const CString& file, const CString& album);
    void clearAlbumArt();
    void songChanged(const PlayingSong& song) override;
    // Shows again what was shown last, after the view was laid out anew (a skin or text size
    // change): the song's own picture, else the default picture of the skin now in use.
    void redraw();

private:
    void showFetched(uint64_t request, bool found, const std::vector<BYTE>& picture);
    // The default picture, or the plain background when the skin has none.
    void showDefault();

    PlayerView& view_;
    PictureFetcher& fetcher_;
    uint64_t request_ = 0;  // the choice the next answer must belong to
    CString defaultAlbumArt;
    CString lastArtFile;
    CString lastArtKey;
    CString curGenre;
    CString curArtist;
    std::vector<BYTE> shownPicture_;  // the song's own picture on show; empty for the default
};
