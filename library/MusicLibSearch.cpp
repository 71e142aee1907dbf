#include "JVTag/GenreTable.h"
#include "library/MusicLib.h"
#include "util/Logger.h"

namespace mdb {

void MusicLib::searchForMp3s(SongList& result, const SongPtr& selection) {
    const CString genre = selection->get("TCON", TRUE);
    CString artist = selection->get("TPE1", TRUE);
    CString album = selection->get("TALB", TRUE);
    if (artist == CSong::kUnknown)
        artist.Empty();
    if (album == CSong::kUnknown)
        album.Empty();
    ScopeTrace trace("mdb::searchForMp3s");
    delete searchFiles;
    searchFiles = new MFiles;
    const CString g = genreName(genre);
    if (artist.IsEmpty())
        searchForArtists(result, library.artists(g));
    else if (album.IsEmpty())
        searchForAlbums(result, library.albums(g, artist));
    else
        searchForSongs(result, library.titles(g, artist, album), selection->get("FILE", TRUE));
    delete searchFiles;
    searchFiles = nullptr;
}

void MusicLib::searchForArtists(SongList& result, MList artists) {
    ScopeTrace trace("mdb::searchForArtists");
    for (MListIter it(artists); it.more();) searchForAlbums(result, MList(it.next()));
}

void MusicLib::searchForAlbums(SongList& result, MList albums) {
    ScopeTrace trace("mdb::searchForAlbums");
    for (MListIter it(albums); it.more();) searchForSongs(result, MList(it.next()), CString());
}

void MusicLib::searchForSongs(SongList& result, MList titles, const CString& file) {
    ScopeTrace trace("mdb::searchForSongs");
    for (MListIter it(titles); it.more();) {
        const MRecord title = it.next();
        const CString path = title.childValue("FILE");
        if (!file.IsEmpty() && path != file)
            continue;
        int index = 0;
        if (searchFiles->find(path, index))
            continue;
        result.append(title.toSong());
        searchFiles->insertAt(index, path, "", "", "", "", "");
    }
}

}  // namespace mdb
