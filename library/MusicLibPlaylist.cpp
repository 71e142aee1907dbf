/*
 * Builds and reorders the current playlist, a doubly linked list of songs. Additions work
 * downwards: a genre is split into artists, an artist into albums, an album into sorted tracks,
 * and the tracks are appended one by one. The kAll rows are skipped on the way from genre to
 * album, so their songs do not come in a second time. A single file takes its own path, which also
 * enters it in the library.
 */
#include <sys/stat.h>

#include <cstdlib>
#include <utility>
#include <vector>

#include "library/MusicLib.h"
#include "library/SortEntry.h"
#include "util/FileUtil.h"
#include "util/Logger.h"

namespace mdb {

namespace {

// Title and track are read from the song once, so the sort need not look them up at each
// comparison.
struct TrackEntry {
    SongPtr song;
    CString title;
    int track = 0;
};

}  // namespace

int MusicLib::displayPlaylist(ListRows& rows) {
    for (SongListNode* node = playlist_.first; node; node = node->next) {
        const SongPtr& s = node->song;
        // The row carries the node's address, which is of use only while that node stays in the
        // playlist.
        rows.push_back({s->description(), reinterpret_cast<intptr_t>(node)});
    }
    return 0;
}

int MusicLib::addSongToPlaylist(const SongPtr& song) {
    playlist_.append(song);
    return 1;
}

int MusicLib::addFileToPlaylist(const CString& path) {
    ScopeTrace trace("mdb::addFileToPlaylist:" + path);
    // A relative path would be taken from the program's current folder, which holds no music
    // of the user's, and would enter the library as a path that means nothing elsewhere.
    if (path.IsEmpty() || path[0] != '/') {
        logger.write("Not a full path:", path);
        return 0;
    }
    if (!FileUtil::Exists(path))
        return 0;
    // A folder, device or pipe is no song, and a pipe would block the tag reader.
    struct stat info {};
    if (::stat(path, &info) != 0 || !S_ISREG(info.st_mode)) {
        logger.log("Not a file:", path);
        return 0;
    }
    const SongPtr song = createSongFromFile(path);
    // A song without pairs means the tags could not be read; it is refused before playlist or
    // library change.
    if (song->pairs().IsEmpty())
        return 0;
    addSongToPlaylist(song);
    showWholeLibrary();
    addSongToDb(nullptr, song, path);
    return 1;
}

int MusicLib::addAlbumToPlaylist(const CString& genre, const CString& artist,
                                 const CString& album) {
    ScopeTrace trace("mdb::addAlbumToPlaylist:" + album);
    std::vector<TrackEntry> entries;
    for (MListIter it(library_.titles(genre, artist, album)); it.more();) {
        SongPtr song = it.next().toSong();
        const CString title = song->get("TIT2", TRUE);
        // atoi stops at the first character that is no digit, so "3/12" gives 3, and a text
        // without a number gives 0 and sorts first.
        const int track = std::atoi(song->get("TRCK", TRUE));
        entries.push_back({std::move(song), title, track});
    }
    const int n = static_cast<int>(entries.size());
    // Each pass carries the smallest remaining entry forward to place i: tracks 3, 1, 2 become 1,
    // 3, 2 and then 1, 2, 3. Equal tracks go by title without regard to case, and full ties keep
    // their order.
    for (int i = 0; i < n - 1; ++i) {
        for (int j = n - 1; j > i; --j) {
            const TrackEntry& a = entries[j];
            const TrackEntry& b = entries[j - 1];
            if (a.track < b.track || (a.track == b.track && a.title.CompareNoCase(b.title) < 0))
                std::swap(entries[j], entries[j - 1]);
        }
    }
    for (const TrackEntry& e : entries) addSongToPlaylist(e.song);
    return 0;
}

int MusicLib::addArtistToPlaylist(const CString& genre, const CString& artist) {
    ScopeTrace trace("mdb::addArtistToPlaylist:" + artist);
    std::vector<SortEntry> entries;
    for (MListIter it(library_.albums(genre, artist)); it.more();) {
        const MRecord album = it.next();
        const CString label = album.label();
        const MList titles(album);
        if (label == MDatabase::kAll || titles.head() <= 0)
            continue;
        // An album takes its year from the title at the head of its list, so albums without titles
        // are skipped above.
        const MRecord newest(&library_.store, titles.head());
        entries.push_back({label, std::atoi(newest.childValue("TYER")), 0});
    }
    SortEntry::sortByKey(entries);
    for (const SortEntry& e : entries) addAlbumToPlaylist(genre, artist, e.label);
    return 0;
}

int MusicLib::addGenreToPlaylist(const CString& genre) {
    ScopeTrace trace("mdb::addGenreToPlaylist:" + genre);
    CStringArray artists;
    for (MListIter it(library_.artists(genre)); it.more();) {
        const CString label = it.next().label();
        if (label != MDatabase::kAll)
            artists.Add(label);
    }
    for (int i = 0; i < artists.GetSize(); ++i) addArtistToPlaylist(genre, artists[i]);
    return 0;
}

// Songs are matched by path, and a path that stands in the playlist several times is replaced at
// each place.
void MusicLib::updatePlaylist(SongPtr oldSong, SongPtr newSong) {
    ScopeTrace trace("mdb::updatePlaylist");
    const CString file = oldSong->get("FILE", TRUE);
    for (SongListNode* node = playlist_.first; node; node = node->next) {
        if (node->song->get("FILE", TRUE) == file)
            playlist_.replace(node, newSong);
    }
}

void MusicLib::movePlaylistUp(int index) {
    ScopeTrace trace("mdb::movePlaylistUp");
    // Index 0 has nothing in front of it, so from here on before is not null.
    if (index < 1 || index >= playlist_.count)
        return;
    SongListNode* node = playlist_.first;
    for (int i = 0; i < index; ++i) node = node->next;
    // All neighbours are read before a link changes. With A B C D and index 2, outer is A, before
    // is B and after is D, and the result is A C B D.
    SongListNode* before = node->prev;
    SongListNode* outer = before->prev;
    SongListNode* after = node->next;
    node->prev = outer;
    node->next = before;
    before->prev = node;
    before->next = after;
    if (outer)
        outer->next = node;
    else
        playlist_.first = node;
    if (after)
        after->prev = before;
    else
        playlist_.last = before;
}

}  // namespace mdb
