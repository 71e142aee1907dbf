/*
 * Connects the playlist in memory with named playlist files, whose reading and writing is left to
 * playlistFiles. Loading splits a file's bytes into entries and appends the songs it finds to the
 * current playlist, so it does not clear what is already there. Saving hands over just the songs'
 * paths. Loading can also change the library, because a file without a record there is read and
 * added.
 */
#include <cstdlib>
#include <string>
#include <vector>

#include "library/MusicLib.h"
#include "library/PlaylistFiles.h"
#include "util/FileUtil.h"
#include "util/Logger.h"

namespace mdb {

namespace {

// The files of the songs that old playlists name by their labels, looked up in the library.
PlaylistFiles::FileOfSong songFilesOf(MusicLib& lib) {
    // The function keeps a reference to lib, so it must not be used after the library is gone.
    return [&lib](const CString& genre, const CString& artist, const CString& album,
                  const CString& title) {
        return lib.findSong(genre, artist, album, title)->get("FILE", TRUE);
    };
}

}  // namespace

bool MusicLib::isPlaylistName(const CString& name) {
    return PlaylistFiles::isName(name);
}

int MusicLib::getPlaylistNames(CStringArray& names) {
    playlistFiles.names(names);
    return 0;
}

int MusicLib::getPlaylistNames(ListRows& rows) {
    ScopeTrace trace("mdb::getPlaylistNames");
    CStringArray names;
    getPlaylistNames(names);
    for (int i = 0; i < names.GetSize(); ++i) rows.push_back({names[i], 0});
    return 0;
}

// The three outputs grow in step: the same index in each belongs to the same entry. Returns -1,
// with nothing added, when the playlist cannot be read.
int MusicLib::getSongsInPlaylist(const CString& name, CStringArray& descriptions,
                                 CStringArray& paths, std::vector<int>& lengths) {
    ScopeTrace trace("mdb::getSongsInPlaylist");
    std::string bytes;
    if (!playlistFiles.read(name, bytes))
        return -1;
    for (const PlaylistFiles::Entry& entry : playlistFiles.entries(bytes)) {
        const CString& file = entry.path;
        // The "X " stays for an entry that is unusable or whose file is missing. A file that
        // exists but has no record in the library is shown by its bare path, with length 0.
        CString description = "X " + file;
        int length = 0;
        if (entry.usable && FileUtil::Exists(file)) {
            const SongPtr song = library_.files.getSong(file);
            if (song->pairs().IsEmpty()) {
                description = file;
            } else {
                description = song->description();
                length = std::atoi(song->get("TLEN", TRUE));
            }
        }
        descriptions.Add(description);
        paths.Add(file);
        lengths.push_back(length);
    }
    return 0;
}

int MusicLib::loadPlaylist(const CString& name, CString& errors) {
    ScopeTrace trace("mdb::loadPlaylist:" + name);
    std::string bytes;
    if (!playlistFiles.read(name, bytes))
        return -1;
    return addEntries(bytes, errors);
}

int MusicLib::loadOwnPlaylist(const CString& name, CString& errors, CString& unreadable) {
    ScopeTrace trace("mdb::loadOwnPlaylist:" + name);
    std::string bytes;
    if (!playlistFiles.readOwn(name, bytes, unreadable))
        return -1;
    return addEntries(bytes, errors);
}

// Returns 1 when at least one entry could not be added, otherwise 0; a failed entry does not stop
// the ones after it.
int MusicLib::addEntries(const std::string& bytes, CString& errors) {
    // Files not yet in the library are added to the whole library, not to a search result.
    showWholeLibrary();
    // The batch lives until the function returns, so it spans all additions of the loop.
    const MDatabase::Batch batch(library_);
    int result = 0;
    for (const PlaylistFiles::Entry& entry : playlistFiles.entries(bytes)) {
        const CString& file = entry.path;
        // An unusable entry gets a null song, which is why the test below checks the pointer
        // before its pairs.
        const SongPtr song = entry.usable ? library_.files.getSong(file) : SongPtr();
        if (song && !song->pairs().IsEmpty()) {
            addSongToPlaylist(song);
        } else if (!entry.usable || !addFileToPlaylist(file)) {
            // Reached without touching the disk for an unusable entry. On success
            // addFileToPlaylist has already appended the song, so nothing is appended here.
            errors += "not found: " + file + "\r\n";
            result = 1;
        }
    }
    return result;
}

int MusicLib::savePlaylist(SongList& songs, const CString& name) {
    CStringArray paths;
    for (SongListNode* node = songs.first; node; node = node->next)
        paths.Add(node->song->get("FILE", TRUE));
    // Just the name "Last" sets the third argument; the overload that takes paths passes false for
    // it as well.
    return playlistFiles.save(paths, name, name == "Last") ? 1 : 0;
}

int MusicLib::savePlaylist(const CString& name) {
    ScopeTrace trace("mdb::savePlaylist");
    return savePlaylist(playlist_, name);
}

int MusicLib::savePlaylist(const CStringArray& paths, const CString& name) {
    return playlistFiles.save(paths, name, false) ? 1 : 0;
}

int MusicLib::renamePlaylist(const CString& oldName, const CString& newName, int overwrite) {
    return playlistFiles.rename(oldName, newName, overwrite);
}

void MusicLib::deletePlaylist(const CString& name) {
    playlistFiles.remove(name);
}

void MusicLib::MovePlaylistsToDir() {
    playlistFiles.moveOldPlaylists(songFilesOf(*this));
}

}  // namespace mdb
