// The music library as the library cascade reads it and adds from it; the library and the
// settings outlive the source.
#pragma once

#include "config/JVConfig.h"
#include "library/MusicLib.h"
#include "player/lists/LibraryLists.h"

// Hands each request of the cascade to the music library, keeping no rows or state of its own.
// Rows go straight into the caller's list, and additions go to the library's playlist calls.
class MusicLibSource : public LibrarySource {
public:
    MusicLibSource(mdb::MusicLib& library, JVConfig& settings)
        : library_(library), settings_(settings) {}

    void genres(ListRows& rows) override { library_.getGenres(rows); }
    void artists(const CString& genre, ListRows& rows) override {
        library_.getArtists(genre, rows);
    }
    void albums(const CString& genre, const CString& artist, ListRows& rows) override {
        // The sort setting is read at each call, so a changed setting counts from the next refill
        // of the albums, with nothing to reset here.
        library_.getAlbums(genre, artist, rows, settings_.getAlbumSortAlpha());
    }
    void songs(const CString& genre, const CString& artist, const CString& album,
               ListRows& rows) override {
        library_.getSongs(genre, artist, album, rows);
    }
    CString statistics() override { return library_.getStatistics(); }
    SongPtr songAtRecord(intptr_t record) override {
        // The record number comes as a list row's pointer-sized data and is narrowed to int, so
        // records must stay within int's range.
        return library_.library().getSongAtRecord(static_cast<int>(record));
    }
    void addSong(const SongPtr& song) override { library_.addSongToPlaylist(song); }
    void addAlbum(const CString& genre, const CString& artist, const CString& album) override {
        library_.addAlbumToPlaylist(genre, artist, album);
    }
    void addArtist(const CString& genre, const CString& artist) override {
        library_.addArtistToPlaylist(genre, artist);
    }
    void addGenre(const CString& genre) override { library_.addGenreToPlaylist(genre); }

private:
    mdb::MusicLib& library_;
    JVConfig& settings_;
};
