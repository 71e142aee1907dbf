#include "library/FilingOrder.h"

#include <algorithm>
#include <bit>
#include <cstdint>
#include <functional>

#include "library/ChunkThreads.h"
#include "library/MDatabase.h"
#include "platform/HugePages.h"

namespace {

using Node = FilingOrder::Node;

class MiniTree {
public:
    // Works in room, for songs songs.
    MiniTree(size_t songs, FilingOrder::Room& room)
        : songNext(room.songNext), nodes(room.nodes), table(room.table) {
        songNext.assign(songs, -1);
        nodes.clear();
        std::fill(table.begin(), table.end(), 0);
    }

    // Files song, which shares kept of its labels (from the genre on) with the song filed
    // before it.
    void file(int song, const FilingOrder::Song& s, int kept) {
        // Songs filed one after another mostly share their genre, artist and album.
        const bool sameGenre = genre >= 0 && kept >= 1;
        if (!sameGenre)
            genre = node(-1, s.genre);
        const bool sameArtist = sameGenre && artist >= 0 && kept >= 2;
        if (!sameArtist)
            artist = node(genre, s.artist);
        if (!sameArtist || album < 0 || kept < 3)
            album = node(artist, s.album);
        songNext[static_cast<size_t>(song)] = nodes[static_cast<size_t>(album)].first;
        nodes[static_cast<size_t>(album)].first = song;
    }

    // The songs under each genre, artist and album other than " all", newest first.
    void walk(std::vector<int>& order) const {
        order.clear();
        order.reserve(songNext.size());
        for (int g = root; g >= 0; g = at(g).next) {
            if (at(g).label == MDatabase::kAll)
                continue;
            for (int a = at(g).first; a >= 0; a = at(a).next) {
                if (at(a).label == MDatabase::kAll)
                    continue;
                for (int b = at(a).first; b >= 0; b = at(b).next) {
                    if (at(b).label == MDatabase::kAll)
                        continue;
                    for (int s = at(b).first; s >= 0; s = songNext[static_cast<size_t>(s)])
                        order.push_back(s);
                }
            }
        }
    }

private:
    const Node& at(int n) const { return nodes[static_cast<size_t>(n)]; }

    static size_t hashOf(int parent, std::string_view label) {
        return std::hash<std::string_view>{}(label) ^
               (static_cast<size_t>(static_cast<uint32_t>(parent)) * 0x9E3779B97F4A7C15ull);
    }

    // The node of label under parent (-1: the root), made and put first in the parent's list
    // when new. Found through an open table of node numbers (+1; 0 is free).
    int node(int parent, std::string_view label) {
        if ((nodes.size() + 1) * 2 > table.size())
            growTable();
        const size_t hash = hashOf(parent, label);
        const size_t mask = table.size() - 1;
        size_t slot = hash & mask;
        for (; table[slot] != 0; slot = (slot + 1) & mask) {
            const Node& n = at(table[slot] - 1);
            if (n.hash == hash && n.parent == parent && n.label == label)
                return table[slot] - 1;
        }
        const int made = static_cast<int>(nodes.size());
        int& head = parent < 0 ? root : nodes[static_cast<size_t>(parent)].first;
        const int next = head;
        head = made;
        nodes.push_back(Node{label, parent, hash, next, -1});
        table[slot] = made + 1;
        return made;
    }

    void growTable() {
        table.assign(table.empty() ? 1024 : table.size() * 2, 0);
        const size_t mask = table.size() - 1;
        for (size_t n = 0; n < nodes.size(); ++n) {
            size_t slot = nodes[n].hash & mask;
            while (table[slot] != 0) slot = (slot + 1) & mask;
            table[slot] = static_cast<int>(n) + 1;
        }
    }

    std::vector<int>& songNext;
    std::vector<Node>& nodes;
    std::vector<int>& table;
    int root = -1;
    int genre = -1, artist = -1, album = -1;  // the nodes of the song filed last
};

}  // namespace

void FilingOrder::walk(const std::vector<Song>& songs, const std::vector<int>& chosen,
                       std::vector<int>& order, Room& room) {
    auto songAt = [&](size_t i) -> const Song& { return songs[static_cast<size_t>(chosen[i])]; };
    const size_t count = chosen.size();
    // How many of each song's labels, from the genre on, are those of the song before it:
    // the labels lie far apart in the store, so they are compared on several threads, and
    // the tree looks up only the labels that change.
    std::vector<uint8_t>& kept = room.kept;
    kept.assign(count, 0);
    constexpr size_t kPerThread = 8192;
    ChunkThreads::run(count, kPerThread, [&](size_t begin, size_t end) {
        for (size_t i = std::max<size_t>(begin, 1); i < end; ++i) {
            const Song& before = songAt(i - 1);
            const Song& song = songAt(i);
            kept[i] = song.genre != before.genre     ? 0
                      : song.artist != before.artist ? 1
                      : song.album != before.album   ? 2
                                                     : 3;
        }
    });
    MiniTree tree(count, room);
    for (size_t i = 0; i < count; ++i) tree.file(static_cast<int>(i), songAt(i), kept[i]);
    // The tree names the songs by their place in chosen.
    tree.walk(order);
    for (int& song : order) song = chosen[static_cast<size_t>(song)];
}

void FilingOrder::Room::prepare(size_t songs) {
    platform::readyRoom(kept, songs);
    platform::readyRoom(songNext, songs);
    // A library of albums has a label for every few songs; more grow as they come.
    platform::readyRoom(nodes, songs / 4);
    platform::readyRoom(table, std::bit_ceil(songs / 2 + 1));
}
