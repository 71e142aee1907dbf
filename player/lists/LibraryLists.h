// The four linked library lists of the main window (genres, artists, albums, songs): the
// cascade that refills a list when the selection above it changed, the selection each list
// remembers per parent entry, and the double-click additions to the playlist with their
// deferral and the refusal of a repeat ("You just added that!").
//
// Refilling is lazy: a selection change marks the lists below as stale and repaints the list
// just below; that list's paint asks first (updateArtists, updateAlbums, updateSongs), and a
// refill repaints the next list, so a change ripples down one paint at a time.
//
// The lists, the library and the window are reached through the small interfaces below, all
// owned by the caller and outliving this object. User-interface thread only.
#pragma once

#include <map>

#include "library/CSong.h"
#include "library/ListRow.h"
#include "platform/CString.h"
#include "platform/WinTypes.h"

// One list box as the cascade uses it.
class LibraryListView {
public:
    virtual ~LibraryListView() = default;
    virtual int count() const = 0;
    virtual int selection() const = 0;
    virtual CString text(int row) const = 0;
    virtual intptr_t data(int row) const = 0;
    virtual void select(int row) = 0;
    // Empties the list and adds the rows.
    virtual void fill(const ListRows& rows) = 0;
    virtual void repaint() = 0;
};

// The library's lists and playlist additions.
class LibrarySource {
public:
    virtual ~LibrarySource() = default;
    virtual void genres(ListRows& rows) = 0;
    virtual void artists(const CString& genre, ListRows& rows) = 0;
    virtual void albums(const CString& genre, const CString& artist, ListRows& rows) = 0;
    virtual void songs(const CString& genre, const CString& artist, const CString& album,
                       ListRows& rows) = 0;
    virtual CString statistics() = 0;
    virtual SongPtr songAtRecord(intptr_t record) = 0;
    virtual void addSong(const SongPtr& song) = 0;
    virtual void addAlbum(const CString& genre, const CString& artist, const CString& album) = 0;
    virtual void addArtist(const CString& genre, const CString& artist) = 0;
    virtual void addGenre(const CString& genre) = 0;
};

// What the cascade asks of the window.
class LibraryListsHost {
public:
    virtual ~LibraryListsHost() = default;
    virtual void setStatus(const CString& text) = 0;
    virtual void showMessage(const CString& text) = 0;
    // A message that names what a list selects: a host whose status line names the song that
    // plays may keep it, so that the line never pairs that song's time with another's name.
    virtual void showSelection(const CString& text) { showMessage(text); }
    // Queues the deferred double-click message (WM_APP+0x3C/0x3D/0x3E) to the window.
    virtual void postDeferred(UINT message) = 0;
    // The playlist changed: refill its list, run the play loop, save "Last".
    virtual void playlistAdded() = 0;
};

class LibraryLists {
public:
    static constexpr const char* kAll = " all";
    static constexpr const char* kAlreadyAdded = "You just added that!";

    LibraryLists(LibraryListView& genres, LibraryListView& artists, LibraryListView& albums,
                 LibraryListView& songs, LibrarySource& source, LibraryListsHost& host);

    // Fills the genre list and starts the cascade again from its remembered genre.
    void initDb();

    void OnSelchangeGenres();
    void OnSelchangeArtists();
    void OnSelchangeAlbums();
    // Paint hooks: 1 when the list was refilled (the paint is skipped), else 0.
    int updateArtists();
    int updateAlbums();
    int updateSongs();

    void OnDblclkGenres();
    void OnDblclkArtists();
    void OnDblclkAlbums();
    void OnDblclkSongs();
    // The deferred double-click messages: the handler again, now carrying the addition out.
    void OnDblclkGenresPosted() { OnDblclkGenres(); }
    void OnDblclkArtistsPosted() { OnDblclkArtists(); }
    void OnDblclkAlbumsPosted() { OnDblclkAlbums(); }

    // Every following refill of the artists and albums lists runs (after a search).
    void forceRefill();
    // Fills the lists afresh from the first row of each, down to the songs (after a search:
    // the selections remembered before belonged to other rows).
    void showFromTop();

    // What the four lists select, by their rows' texts.
    struct Selection {
        CString genre, artist, album, song;
    };
    Selection selection() const { return {curGenre, curArtist, curAlbum, curSong}; }
    // After a tag edit of what was selected (before): the next refill selects the edited
    // entry where its new texts (the edit's "TCON", "TPE1", "TALB" and "TIT2"; missing ones
    // unchanged) file it, rather than the first row of a list whose remembered text changed.
    // An " all" row that was selected stays selected.
    void followEdit(const Selection& before, const CSong& edits);

    CString curGenre, prevGenre, curArtist, prevArtist, curAlbum, prevAlbum, curSong;
    BOOL refillArtists = 0;
    BOOL refillAlbums = 0;
    BOOL refillSongs = 0;
    CString lastAddedKey;
    BOOL listsLocked = 0;
    // The double-click deferrals: set, a double-click clears its flag and posts.
    BOOL deferGenres = 1;
    BOOL deferArtists = 1;
    BOOL deferAlbums = 1;
    std::map<CString, CString> artistOfGenre;
    std::map<CString, CString> albumOfArtist;
    std::map<CString, CString> songOfAlbum;

    // The first row from `from` on (wrapping round) whose text begins with prefix, ignoring
    // case; -1 when none does.
    static int findPrefix(const LibraryListView& list, const CString& prefix, int from);

private:
    // The row of list whose text is text (ignoring case), else the first that begins with it
    // from `from` on; -1 when none.
    static int findRow(const LibraryListView& list, const CString& text, int from);
    void selectRemembered(const std::map<CString, CString>& map, const CString& key,
                          LibraryListView& list);
    // The common pattern of the genre, artist and album double-clicks.
    void addDeferred(const CString& key, BOOL& defer, UINT message, void (LibraryLists::*add)());
    void addGenre();
    void addArtist();
    void addAlbum();
    void playlistAdded(const CString& key);
    // Fills list with what read puts into rows_, whose room stays for the next refill: a
    // search's lists at a million songs take megabytes, which would otherwise be fresh
    // memory, page by page, at every refill.
    template <typename Read>
    void refill(LibraryListView& list, Read read);

    LibraryListView& genres_;
    LibraryListView& artists_;
    LibraryListView& albums_;
    LibraryListView& songs_;
    LibrarySource& source_;
    LibraryListsHost& host_;
    ListRows rows_;
    int lastGenreRow = -1;
    int lastArtistRow = -1;
    int lastSongRow = -1;
};
