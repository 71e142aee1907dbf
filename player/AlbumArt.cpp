#include "player/AlbumArt.h"

#include <vector>

AlbumArt::AlbumArt(PlayerView& view, TrackReader& reader) : view_(view), reader_(reader) {}

void AlbumArt::setLibrarySelection(const CString& genre, const CString& artist,
                                   const CString& album) {
    curGenre = genre;
    curArtist = artist;
    curAlbum = album;
}

void AlbumArt::clearAlbumArt() {
    view_.clearAlbumArt();
}

void AlbumArt::showAlbumArt(const CString& file, const CString& album) {
    if (file.IsEmpty()) {
        clearAlbumArt();
        view_.loadAlbumArtFile(defaultAlbumArt);
        return;
    }
    if (file == lastArtFile)
        return;
    CString key = curGenre + curArtist + album;
    if (key == lastArtKey && curAlbum != " all")
        return;
    clearAlbumArt();
    std::vector<BYTE> picture;
    bool found = reader_.readPicture(file, album, picture);
    if (!firstAlbumArt && found && static_cast<int>(picture.size()) >= kMinPictureBytes) {
        view_.loadAlbumArtMemory(picture);
    } else {
        firstAlbumArt = false;
        if (!defaultAlbumArt.IsEmpty())
            view_.loadAlbumArtFile(defaultAlbumArt);
        else
            view_.paintAlbumArtBackground();
    }
    lastArtFile = file;
    lastArtKey = key;
}
