#include "JVTag/GenreTable.h"
#include "library/MusicLib.h"
#include "util/Logger.h"

namespace mdb {

void MusicLib::searchForMp3s(SongList& result, const SongPtr& selection) {
    const CString genre = selection->get("TCON", TRUE);
    const CString file = selection->get("FILE", FALSE);
    // An artist or album left out of the selection stands for every value; " unknown" names
    // the songs that have none, filed under that label. A single song is looked for in its
    // own album list, where an empty field is filed as " unknown" too.
    const BOOL song = !file.IsEmpty();
    const CString artist = selection->get("TPE1", song);
    const CString album = selection->get("TALB", song);
    ScopeTrace trace("mdb::searchForMp3s");
    MFiles met;
    const CString g = genreName(genre);
    if (artist.IsEmpty())
        searchForArtists(result, library_.artists(g), met);
    else if (album.IsEmpty())
        searchForAlbums(result, library_.albums(g, artist), met);
    else
        searchForSongs(result, library_.titles(g, artist, album), file, met);
}

void MusicLib::searchForArtists(SongList& result, MList artists, MFiles& met) {
    ScopeTrace trace("mdb::searchForArtists");
    for (MListIter it(artists); it.more();) searchForAlbums(result, MList(it.next()), met);
}

void MusicLib::searchForAlbums(SongList& result, MList albums, MFiles& met) {
    ScopeTrace trace("mdb::searchForAlbums");
    for (MListIter it(albums); it.more();) searchForSongs(result, MList(it.next()), CString(), met);
}

void MusicLib::searchForSongs(SongList& result, MList titles, const CString& file, MFiles& met) {
    ScopeTrace trace("mdb::searchForSongs");
    for (MListIter it(titles); it.more();) {
        const MRecord title = it.next();
        const CString path = title.childValue("FILE");
        if (!file.IsEmpty() && path != file)
            continue;
        // The set of paths met is never merged into order: it only answers contains.
        if (!met.add(path, "", "", "", "", ""))
            continue;
        result.append(title.toSong());
    }
}

}  // namespace mdb
