/*
 * Picks the picture for the playing song and hands it to the view. A song change sets the genre
 * and artist first and then asks with the album, because the three together make the key that
 * spares a second load. Each fetch carries a number from request_, and an answer with an older
 * number is dropped, so the last choice wins.
 */
#include "player/mainwindow/AlbumArt.h"

#include <vector>

#include "library/CSong.h"

namespace {

// The names that key a picture, as the library shows them: an empty one is "Unknown".
CString shown(const CString& name) {
    return name.IsEmpty() ? CString(CSong::kUnknown) : name;
}

}  // namespace

AlbumArt::AlbumArt(PlayerView& view, PictureFetcher& fetcher) : view_(view), fetcher_(fetcher) {}

void AlbumArt::setAlbumKey(const CString& genre, const CString& artist) {
    curGenre = genre;
    curArtist = artist;
}

void AlbumArt::songChanged(const PlayingSong& song) {
    if (song.quick || song.file.IsEmpty())
        return;
    setAlbumKey(shown(song.genre), shown(song.artist));
    showAlbumArt(song.file, shown(song.album));
}

void AlbumArt::clearAlbumArt() {
    view_.clearAlbumArt();
}

void AlbumArt::showAlbumArt(const CString& file, const CString& album) {
    if (file.IsEmpty()) {
        // Raising the number makes a fetch still under way stale, so its picture cannot replace
        // the default one.
        ++request_;
        lastArtFile = lastArtKey = "";
        shownPicture_.clear();
        clearAlbumArt();
        view_.loadAlbumArtFile(defaultAlbumArt);
        return;
    }
    if (file == lastArtFile)
        return;
    CString key = curGenre + "\n" + curArtist + "\n" + album;
    if (key == lastArtKey)
        return;
    // Remembered before the answer comes, so a song without a picture is not fetched again for the
    // same key.
    lastArtFile = file;
    lastArtKey = key;
    const uint64_t request = ++request_;
    fetcher_.fetch(file, album, [this, request](bool found, std::vector<BYTE> picture) {
        showFetched(request, found, picture);
    });
}

void AlbumArt::showFetched(uint64_t request, bool found, const std::vector<BYTE>& picture) {
    if (request != request_)
        return;  // another song was chosen while this picture was read
    if (found && static_cast<int>(picture.size()) >= kMinPictureBytes)
        shownPicture_ = picture;
    else
        shownPicture_.clear();
    redraw();
}

void AlbumArt::redraw() {
    clearAlbumArt();
    if (!shownPicture_.empty())
        view_.loadAlbumArtMemory(shownPicture_);
    else
        showDefault();
}

void AlbumArt::showDefault() {
    if (!defaultAlbumArt.IsEmpty())
        view_.loadAlbumArtFile(defaultAlbumArt);
    else
        view_.paintAlbumArtBackground();
}
