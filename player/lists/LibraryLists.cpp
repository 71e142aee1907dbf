/*
 * Keeps four lists in step, each narrowed by the selections before it: genres, artists, albums,
 * songs. A selection change only sets refill flags and repaints the next list; updateArtists(),
 * updateAlbums() and updateSongs() do the reading, and must run in that order because each uses
 * the current and previous values the one before it set. The maps remember the last choice under
 * each genre, artist and album, so that a refilled list returns to it. Double clicks add the
 * current selection, and lastAddedKey stops the same one being added twice running.
 */
#include "player/lists/LibraryLists.h"

#include <strings.h>

#include "controls/window/AppMessages.h"

LibraryLists::LibraryLists(LibraryListView& genres, LibraryListView& artists,
                           LibraryListView& albums, LibraryListView& songs, LibrarySource& source,
                           LibraryListsHost& host)
    : genres_(genres),
      artists_(artists),
      albums_(albums),
      songs_(songs),
      source_(source),
      host_(host) {}

// Tries every row once, starting at from and wrapping round: with 3 rows and from 1 the order is
// 1, 2, 0. Case is ignored. An empty prefix matches the first row tried, and an empty list gives
// -1.
int LibraryLists::findPrefix(const LibraryListView& list, const CString& prefix, int from) {
    const int count = list.count();
    for (int i = 0; i < count; i++) {
        const int row = (from + i) % count;
        const CString text = list.text(row);
        if (strncasecmp(text.c_str(), prefix.c_str(), prefix.GetLength()) == 0)
            return row;
    }
    return -1;
}

// A whole match anywhere wins over a prefix match; from matters only to the prefix search that
// follows.
int LibraryLists::findRow(const LibraryListView& list, const CString& text, int from) {
    for (int row = 0; row < list.count(); ++row) {
        if (strcasecmp(list.text(row).c_str(), text.c_str()) == 0)
            return row;
    }
    return findPrefix(list, text, from);
}

// Files the edited song's place under its new names, so that the next refills select it there. If
// the genre goes from Rock to Jazz, the artist is remembered under Jazz.
void LibraryLists::followEdit(const Selection& before, const CSong& edits) {
    const auto edited = [&edits](const char* key, const CString& old) {
        const CString value = edits.get(key, FALSE);
        // A level that stood on kAll stays there, and an empty edit means the tag was not changed.
        return old == kAll || value.IsEmpty() ? old : value;
    };
    curGenre = edited("TCON", before.genre);
    const CString artist = edited("TPE1", before.artist);
    const CString album = edited("TALB", before.album);
    artistOfGenre[curGenre] = artist;
    albumOfArtist[artist] = album;
    songOfAlbum[album] = edited("TIT2", before.song);
}

template <typename Read>
void LibraryLists::refill(LibraryListView& list, Read read) {
    // A room for more rows than a search's lists hold at a million songs (the songs of every
    // album, say) is not kept.
    constexpr size_t kRowsKept = size_t{1} << 18;
    // One buffer serves all four lists; clearing it keeps its room for the next fill.
    rows_.clear();
    read(rows_);
    list.fill(rows_);
    rows_.clear();
    // clear() alone would not give the memory back; swapping with an empty temporary does.
    if (rows_.capacity() > kRowsKept)
        ListRows().swap(rows_);
}

void LibraryLists::initDb() {
    const ListRows none;
    genres_.fill(none);
    songs_.fill(none);
    albums_.fill(none);
    artists_.fill(none);
    refill(genres_, [this](ListRows& rows) { source_.genres(rows); });
    if (genres_.count() == 0) {
        curGenre = curArtist = curAlbum = curSong = "";
        host_.setStatus(source_.statistics());
        host_.showMessage("");
    }
    // Starting at 1 leaves row 0 as the last resort of the prefix search.
    int row = curGenre.IsEmpty() ? -1 : findRow(genres_, curGenre, 1);
    genres_.select(row < 0 ? 0 : row);
    artists_.select(0);
    albums_.select(0);
    OnSelchangeGenres();
    genres_.repaint();
}

// updateArtists() copies curGenre into prevGenre before it reads the selected row, so an emptied
// curGenre makes that row count as a change. curArtist works the same way in updateAlbums().
void LibraryLists::forceRefill() {
    prevGenre = prevArtist = "xxx";
    curGenre = curArtist = "";
}

void LibraryLists::showFromTop() {
    forceRefill();
    curAlbum = curSong = "";
    artistOfGenre.clear();
    albumOfArtist.clear();
    songOfAlbum.clear();
    initDb();
}

void LibraryLists::OnSelchangeGenres() {
    refillArtists = refillAlbums = refillSongs = 1;
    artists_.repaint();
}

void LibraryLists::OnSelchangeArtists() {
    refillAlbums = refillSongs = 1;
    albums_.repaint();
}

void LibraryLists::OnSelchangeAlbums() {
    refillSongs = 1;
    songs_.repaint();
}

// Falls back to the first row when nothing is remembered for key or the remembered text is no
// longer found.
void LibraryLists::selectRemembered(const std::map<CString, CString>& map, const CString& key,
                                    LibraryListView& list) {
    const auto found = map.find(key);
    const int row = found == map.end() ? -1 : findRow(list, found->second, 0);
    list.select(row < 0 ? 0 : row);
}

int LibraryLists::updateArtists() {
    if (listsLocked)
        return 0;
    const int row = genres_.selection();
    // Keeps its value until the next updateArtists(), so updateAlbums() and updateSongs() can also
    // tell that the genre changed.
    prevGenre = curGenre;
    if (row >= 0)
        curGenre = genres_.text(row);
    if (curGenre == kAll)
        host_.showSelection(source_.statistics());
    int result = 0;
    if (refillArtists || prevGenre != curGenre) {
        refillArtists = 0;
        refill(artists_, [this](ListRows& rows) { source_.artists(curGenre, rows); });
        selectRemembered(artistOfGenre, curGenre, artists_);
        albums_.repaint();
        artists_.repaint();
        result = 1;
    }
    // Another row makes the last added selection addable again.
    if (row != lastGenreRow)
        lastAddedKey = "";
    lastGenreRow = row;
    return result;
}

int LibraryLists::updateAlbums() {
    if (listsLocked)
        return 0;
    const int row = artists_.selection();
    prevArtist = curArtist;
    if (row >= 0)
        curArtist = artists_.text(row);
    artistOfGenre[curGenre] = curArtist;
    int result = 0;
    if (refillAlbums || prevGenre != curGenre || prevArtist != curArtist) {
        refillAlbums = 0;
        refill(albums_, [this](ListRows& rows) { source_.albums(curGenre, curArtist, rows); });
        selectRemembered(albumOfArtist, curArtist, albums_);
        songs_.repaint();
        albums_.repaint();
        result = 1;
    }
    if (row != lastArtistRow)
        lastAddedKey = "";
    lastArtistRow = row;
    return result;
}

int LibraryLists::updateSongs() {
    if (listsLocked)
        return 0;
    const int row = albums_.selection();
    prevAlbum = curAlbum;
    if (row >= 0)
        curAlbum = albums_.text(row);
    albumOfArtist[curArtist] = curAlbum;
    // The song row is read and remembered only when nothing above it changed. Otherwise the list
    // still holds the old album's songs, and storing one would spoil the new album's entry;
    // curSong then follows at the next call.
    if (!refillSongs && prevGenre == curGenre && prevArtist == curArtist && prevAlbum == curAlbum) {
        const int songRow = songs_.selection();
        if (songRow >= 0)
            curSong = songs_.text(songRow);
        songOfAlbum[curAlbum] = curSong;
        if (songRow != lastSongRow)
            lastAddedKey = "";
        lastSongRow = songRow;
        return 0;
    }
    refillSongs = 0;
    refill(songs_, [this](ListRows& rows) { source_.songs(curGenre, curArtist, curAlbum, rows); });
    selectRemembered(songOfAlbum, curAlbum, songs_);
    songs_.repaint();
    return 1;
}

void LibraryLists::playlistAdded(const CString& key) {
    host_.playlistAdded();
    lastAddedKey = key;
}

void LibraryLists::OnDblclkSongs() {
    const CString key = curGenre + curArtist + curAlbum + curSong;
    if (key != lastAddedKey) {
        const int row = songs_.selection();
        if (row < 0)
            return;
        if (const SongPtr song = source_.songAtRecord(songs_.data(row)))
            source_.addSong(song);
        playlistAdded(key);
    } else if (!key.IsEmpty()) {
        host_.showMessage(kAlreadyAdded);
    }
}

// Takes two passes per add. With defer at 1, the call sets it to 0 and posts message; the next
// call finds 0, sets it back to 1 and runs add.
void LibraryLists::addDeferred(const CString& key, BOOL& defer, UINT message,
                               void (LibraryLists::*add)()) {
    if (key != lastAddedKey) {
        // The first call only queues; the queued call, behind the input already waiting, adds.
        if (defer) {
            defer = 0;
            host_.postDeferred(message);
            return;
        }
        defer = 1;
        (this->*add)();
        playlistAdded(key);
    } else if (!key.IsEmpty()) {
        host_.showMessage(kAlreadyAdded);
    }
}

void LibraryLists::addGenre() {
    source_.addGenre(curGenre);
}

void LibraryLists::addArtist() {
    source_.addArtist(curGenre, curArtist);
}

void LibraryLists::addAlbum() {
    source_.addAlbum(curGenre, curArtist, curAlbum);
}

// Unlike artists and genres, an album selection of kAll is not turned away but handed to the
// source as it is.
void LibraryLists::OnDblclkAlbums() {
    addDeferred(curGenre + curArtist + curAlbum, deferAlbums, WM_APP_DBLCLK_ALBUM,
                &LibraryLists::addAlbum);
}

void LibraryLists::OnDblclkArtists() {
    if (curArtist == kAll)
        return;
    addDeferred(curGenre + curArtist, deferArtists, WM_APP_DBLCLK_ARTIST, &LibraryLists::addArtist);
}

void LibraryLists::OnDblclkGenres() {
    if (curGenre == kAll)
        return;
    addDeferred(curGenre, deferGenres, WM_APP_DBLCLK_GENRE, &LibraryLists::addGenre);
}
