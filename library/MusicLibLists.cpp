#include <algorithm>
#include <cstdint>
#include <cstdlib>
#include <initializer_list>
#include <numeric>
#include <utility>
#include <vector>

#include "JVTag/GenreTable.h"
#include "JVTag/JVTag.h"
#include "library/MusicLib.h"
#include "library/SortEntry.h"
#include "library/SortOnThreads.h"
#include "platform/CMapString.h"
#include "util/String.h"

namespace mdb {

namespace {

bool isAll(const CString& label) {
    return label == MDatabase::kAll;
}

// The list under the labels, found without adding anything: a missing label gives the null
// list. Looking adds no record, so a look never grows the store (the first growth after a
// load copies all of it) and never leaves an empty label behind in the statistics. In the
// list whose head word lies at allHead, " all" is known to be the record allAt.
MList existingList(MDatabase& db, std::initializer_list<CString> labels, int allHead = -1,
                   int allAt = 0) {
    MList list = db.genres();
    for (const CString& label : labels) {
        const int at = allHead >= 0 && list.headOffset == allHead && isAll(label) ? allAt
                       : label.IsEmpty()                                          ? -1
                                         : list.find(label);
        if (at <= 0)
            return MList::null;
        list = MList(MRecord(&db.store, at));
    }
    return list;
}

// Takes the " all" row out of rows from first on, or moves it in front of the others when
// there are more than two.
void placeAll(ListRows& rows, size_t first) {
    const auto all = std::find_if(rows.begin() + static_cast<std::ptrdiff_t>(first), rows.end(),
                                  [](const ListRow& row) { return isAll(row.text); });
    if (all == rows.end())
        return;
    if (rows.size() - first > 2)
        std::rotate(rows.begin() + static_cast<std::ptrdiff_t>(first), all, all + 1);
    else
        rows.erase(all);
}

// Puts rows from first on in the order given (row order[i] to place i), a cycle of places
// at a time: the row a place needs is swapped in, and the row it held travels on to the
// place that needs it, with no second copy of the rows. order is used up.
void arrange(ListRows& rows, size_t first, std::vector<uint32_t>& order) {
    for (size_t start = 0; start < order.size(); ++start) {
        size_t place = start;
        for (;;) {
            const size_t from = order[place];
            // A place done is marked with its own index.
            order[place] = static_cast<uint32_t>(place);
            if (from == start || from == place)
                break;
            std::swap(rows[first + place], rows[first + from]);
            place = from;
        }
    }
}

}  // namespace

MList MusicLib::listUnder(std::initializer_list<CString> labels) {
    const bool allKnown = library_.store && artistsAll.store == library_.store->serial() &&
                          artistsAll.changes == library_.store->changeCount();
    return existingList(library_, labels, allKnown ? artistsAll.listHead : -1, artistsAll.record);
}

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
    // The list is walked once: at a million songs each of its records is a wait on memory.
    const size_t first = rows.size();
    const MList artists = existingList(library_, {genre});
    artistsAll = KnownAll();
    for (MListIter it(artists); it.more();) {
        const MRecord artist = it.next();
        rows.push_back({CString(artist.labelView()), 0});
        if (isAll(rows.back().text) && library_.store)
            artistsAll = {artists.headOffset, artist.offset, library_.store->serial(),
                          library_.store->changeCount()};
    }
    // " all" stays where the list has it, unless there are two artists or fewer.
    if (rows.size() - first <= 2)
        placeAll(rows, first);
    return 0;
}

int MusicLib::getAlbums(const CString& genre, const CString& artist, ListRows& rows,
                        int alphabetical) {
    // The year decides the order only when the albums are not sorted by name.
    const bool byName = isAll(artist) || alphabetical;
    // The albums go into rows as the list has them and are put in order there: a search's
    // list of every album holds some hundred thousand at a million songs.
    const size_t first = rows.size();
    std::vector<int> years;
    for (MListIter it(listUnder({genre, artist})); it.more();) {
        const MRecord album = it.next();
        const MList titles(album);
        if (titles.head() <= 0)
            continue;
        rows.push_back({CString(album.labelView()), 0});
        if (!byName) {
            const MRecord newest(&library_.store, titles.head());
            years.push_back(isAll(rows.back().text) ? 0 : std::atoi(newest.childValue("TYER")));
        }
    }
    const size_t count = rows.size() - first;
    std::vector<uint32_t> order(count);
    std::iota(order.begin(), order.end(), uint32_t{0});
    if (byName) {
        stableSortOnThreads(order, [&rows, first](uint32_t a, uint32_t b) {
            return rows[first + a].text.CompareNoCase(rows[first + b].text) < 0;
        });
    } else {
        std::vector<SortEntry> entries;
        entries.reserve(count);
        for (size_t i = 0; i < count; ++i)
            entries.push_back({CString(), years[i], static_cast<int>(i)});
        SortEntry::sortByKey(entries);
        for (size_t i = 0; i < count; ++i) order[i] = static_cast<uint32_t>(entries[i].data);
    }
    arrange(rows, first, order);
    placeAll(rows, first);
    return 0;
}

int MusicLib::getSongs(const CString& genre, const CString& artist, const CString& album,
                       ListRows& rows) {
    std::vector<SortEntry> entries;
    for (MListIter it(listUnder({genre, artist, album})); it.more();) {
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
