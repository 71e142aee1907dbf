#include <cstdlib>
#include <initializer_list>
#include <utility>
#include <vector>

#include "JVTag/GenreTable.h"
#include "JVTag/JVTag.h"
#include "library/MusicLib.h"
#include "library/SortEntry.h"
#include "platform/CMapString.h"
#include "util/String.h"

namespace mdb {

namespace {

bool isAll(const CString& label) {
    return label == MDatabase::kAll;
}

// The list under the labels, found without adding anything: a missing label gives the null
// list. Looking adds no record, so a look never grows the store (the first growth after a
// load copies all of it) and never leaves an empty label behind in the statistics.
MList existingList(MDatabase& db, std::initializer_list<CString> labels) {
    MList list = db.genres();
    for (const CString& label : labels) {
        const int at = label.IsEmpty() ? -1 : list.find(label);
        if (at <= 0)
            return MList::null;
        list = MList(MRecord(&db.store, at));
    }
    return list;
}

}  // namespace

int MusicLib::getGenres(ListRows& rows) {
    for (MListIter it(library_.genres()); it.more();) rows.push_back({it.next().label(), 0});
    return 0;
}

int MusicLib::getGenresForEdit(CStringArray& names) {
    CMapStringToString merged(10);
    for (MListIter it(library_.genres()); it.more();) merged.SetAt(it.next().label(), "");
    CStringArray standard;
    getGenreNames(standard);
    for (int i = 0; i < standard.GetSize(); ++i) merged.SetAt(standard[i], "");
    CString key;
    CString value;
    for (POSITION pos = merged.GetStartPosition(); pos;) {
        merged.GetNextAssoc(pos, key, value);
        String::insertSortArray(names, key);
    }
    return 0;
}

int MusicLib::getArtists(const CString& genre, ListRows& rows) {
    const MList artists = existingList(library_, {genre});
    // Counted whole, so that the rows take their room once: a search's long list of artists
    // would otherwise grow into fresh memory again and again.
    size_t seen = 0;
    for (MListIter it(artists); it.more(); it.next()) ++seen;
    const bool withAll = seen > 2;
    rows.reserve(rows.size() + seen);
    for (MListIter it(artists); it.more();) {
        const CString label = it.next().label();
        if (withAll || !isAll(label))
            rows.push_back({label, 0});
    }
    return 0;
}

int MusicLib::getAlbums(const CString& genre, const CString& artist, ListRows& rows,
                        int alphabetical) {
    std::vector<SortEntry> entries;
    // The year decides the order only when the albums are not sorted by name.
    const bool byName = isAll(artist) || alphabetical;
    for (MListIter it(existingList(library_, {genre, artist})); it.more();) {
        const MRecord album = it.next();
        const MList titles(album);
        if (titles.head() <= 0)
            continue;
        const MRecord newest(&library_.store, titles.head());
        CString label = album.label();
        const int year = byName || isAll(label) ? 0 : std::atoi(newest.childValue("TYER"));
        entries.push_back({std::move(label), year, newest.offset});
    }
    if (byName)
        SortEntry::sortByLabel(entries);
    else
        SortEntry::sortByKey(entries);
    if (entries.size() > 2) {
        for (const SortEntry& e : entries) {
            if (isAll(e.label)) {
                rows.push_back({e.label, 0});
                break;
            }
        }
    }
    for (SortEntry& e : entries) {
        if (!isAll(e.label))
            rows.push_back({std::move(e.label), 0});
    }
    return 0;
}

int MusicLib::getSongs(const CString& genre, const CString& artist, const CString& album,
                       ListRows& rows) {
    std::vector<SortEntry> entries;
    for (MListIter it(existingList(library_, {genre, artist, album})); it.more();) {
        const MRecord title = it.next();
        entries.push_back({CSong::shownTitle(title.label(), title.childValue("FILE")),
                           std::atoi(title.childValue("TRCK")), title.offset});
    }
    if (isAll(album))
        SortEntry::sortByLabel(entries);
    else
        SortEntry::sortByKey(entries);
    for (const SortEntry& e : entries) rows.push_back({e.label, e.data});
    return 0;
}

SongPtr MusicLib::findSong(const CString& genre, const CString& artist, const CString& album,
                           const CString& title) {
    const MRecord record = library_.titleRecord(genre, artist, album, title);
    SongPtr song(new CSong);
    song->set("TCON", genre);
    song->set("TPE1", artist);
    song->set("TALB", album);
    song->set("TIT2", title);
    if (record.offset <= 0)
        return song;
    CString key;
    CString value;
    const SongPtr stored = record.toSong();
    for (POSITION pos = stored->pairs().GetStartPosition(); pos;) {
        stored->pairs().GetNextAssoc(pos, key, value);
        song->set(key, value);
    }
    return song;
}

CString MusicLib::getFileAt(int index) {
    return library_.files.getAt(index);
}

int MusicLib::readPicture(const CString& path, BYTE** data, int* len, const CString& name) {
    JVTag tag;
    return tag.getArt(path, data, len, name);
}

}  // namespace mdb
