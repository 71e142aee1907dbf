/*
 * Fills the playlist with random songs of a genre and shuffles it. The draw works on record
 * offsets and loads a song when its offset comes up; a genre with fewer than 100 songs is added
 * whole and shuffled instead. The shuffle first deals the songs out album by album, then draws
 * them one at a time. Both steps rebuild the playlist through a scratch list, so node pointers
 * taken earlier no longer belong to it.
 */
#include <vector>

#include "library/MusicLib.h"
#include "platform/CMapString.h"
#include "platform/CStringList.h"
#include "util/BaseC.h"
#include "util/Logger.h"

namespace mdb {

int MusicLib::countSongsInGenre(const CString& genre, std::vector<DWORD>& offsets) {
    ScopeTrace trace("mdb::countSongsInGenre");
    offsets.clear();
    for (MListIter artists(library_.artists(genre)); artists.more();) {
        const MRecord artist = artists.next();
        // The kAll rows are left out here and among the albums, so that a title is counted through
        // its own artist and album alone.
        if (artist.labelView() == MDatabase::kAll)
            continue;
        for (MListIter albums{MList(artist)}; albums.more();) {
            const MRecord album = albums.next();
            if (album.labelView() == MDatabase::kAll)
                continue;
            for (MListIter titles{MList(album)}; titles.more();)
                offsets.push_back(static_cast<DWORD>(titles.next().offset));
        }
    }
    return static_cast<int>(offsets.size());
}

void MusicLib::getRandomPlaylist(const CString& genre) {
    ScopeTrace trace("mdb::getRandomPlaylist");
    std::vector<DWORD> offsets;
    const int n = countSongsInGenre(genre, offsets);
    // 99 songs are added whole, 100 go to the draw below. The shuffle covers the entire playlist,
    // including songs that stood there before.
    if (n < 100) {
        addGenreToPlaylist(genre);
        RandomizePlaylist();
        return;
    }
    for (int drawn = 0; drawn < 100; ++drawn) {
        const int left = static_cast<int>(offsets.size());
        // Scaled by left - 1: the offset standing last is drawn only when it is alone.
        const int b = RandomInt(left - 1);
        const SongPtr song = library_.getSongAtRecord(static_cast<int>(offsets[b]));
        // An offset drawn is taken out, so no record comes up twice; with at least 100 at the
        // start, the list cannot run empty before the last draw.
        offsets.erase(offsets.begin() + b);
        addSongToPlaylist(song);
    }
}

void MusicLib::RandomizePlaylist() {
    ScopeTrace trace("mdb::RandomizePlaylist");
    shufflePlaylist();
    SongList scratch;
    while (playlist_.count > 0) {
        const int a = RandomInt(playlist_.count);
        SongListNode* node = playlist_.first;
        for (int i = 0; i < a; ++i) node = node->next;
        // The song goes into scratch before its node is removed from the playlist.
        scratch.append(node->song);
        playlist_.remove(node);
    }
    for (SongListNode* node = scratch.first; node; node = node->next) playlist_.append(node->song);
}

// Takes one song from each album per pass. With positions 0 and 1 in album A, 2 in album B, and A
// walked first, the passes give 0, 2 and then 1.
void MusicLib::shufflePlaylist() {
    ScopeTrace trace("mdb::shufflePlaylist");
    std::vector<SongListNode*> positions;
    for (SongListNode* node = playlist_.first; node; node = node->next) positions.push_back(node);
    // Album -> its positions in playlist order; the map's walk order decides the albums'
    // order in every pass.
    CMapStringToPtr groups(10);
    for (int i = 0; i < static_cast<int>(positions.size()); ++i) {
        const CString album = positions[i]->song->get("TALB", TRUE);
        void* list = nullptr;
        if (!groups.Lookup(album, list)) {
            // The map holds bare pointers, so each list is deleted by hand when its album is
            // removed below.
            list = new CStringList;
            groups.SetAt(album, list);
        }
        CString text;
        text.Format("%d", i);
        static_cast<CStringList*>(list)->AddTail(text);
    }
    SongList scratch;
    while (!groups.IsEmpty()) {
        CString album;
        void* value = nullptr;
        for (POSITION pos = groups.GetStartPosition(); pos;) {
            groups.GetNextAssoc(pos, album, value);
            auto* list = static_cast<CStringList*>(value);
            // An album leaves the map one pass after its last song, which is what ends the outer
            // loop. GetNextAssoc has already moved pos on, so the walk can continue after the
            // removal.
            if (list->IsEmpty()) {
                groups.RemoveKey(album);
                delete list;
                continue;
            }
            const int at = std::atoi(list->RemoveHead());
            scratch.append(positions[at]->song);
        }
    }
    // The nodes in positions are used up to here, so the playlist may be emptied no earlier.
    playlist_.removeAll();
    for (SongListNode* node = scratch.first; node; node = node->next) playlist_.append(node->song);
}

}  // namespace mdb
