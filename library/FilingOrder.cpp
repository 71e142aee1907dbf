#include "library/FilingOrder.h"

#include <cstdint>
#include <functional>
#include <unordered_map>

#include "library/MDatabase.h"

namespace {

// A label under its parent node (-1 for the root).
struct NodeKey {
    int parent;
    std::string_view label;
    bool operator==(const NodeKey&) const = default;
};

struct NodeKeyHash {
    size_t operator()(const NodeKey& key) const {
        return std::hash<std::string_view>{}(key.label) ^
               (static_cast<size_t>(static_cast<uint32_t>(key.parent)) * 0x9E3779B97F4A7C15ull);
    }
};

// A label record of the tree: its siblings and children linked newest first, as the store
// links them. An album's children are songs.
struct Node {
    std::string_view label;
    int next = -1;
    int first = -1;
};

class MiniTree {
public:
    explicit MiniTree(size_t songs) : songNext(songs, -1) { index.reserve(songs / 2 + 16); }

    void file(int song, const FilingOrder::Song& s) {
        // Songs filed one after another mostly share their album.
        if (last < 0 || s.album != lastSong.album || s.artist != lastSong.artist ||
            s.genre != lastSong.genre)
            last = node(node(node(-1, s.genre), s.artist), s.album);
        lastSong = s;
        const int album = last;
        songNext[static_cast<size_t>(song)] = nodes[static_cast<size_t>(album)].first;
        nodes[static_cast<size_t>(album)].first = song;
    }

    // The songs under each genre, artist and album other than " all", newest first.
    std::vector<int> walk() const {
        std::vector<int> order;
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
        return order;
    }

private:
    const Node& at(int n) const { return nodes[static_cast<size_t>(n)]; }

    // The node of label under parent, made and put first in the parent's list when new.
    int node(int parent, std::string_view label) {
        const auto [it, made] = index.try_emplace(NodeKey{parent, label}, 0);
        if (!made)
            return it->second;
        const int n = static_cast<int>(nodes.size());
        int& head = parent < 0 ? root : nodes[static_cast<size_t>(parent)].first;
        const int next = head;
        head = n;
        nodes.push_back(Node{label, next, -1});
        it->second = n;
        return n;
    }

    std::vector<Node> nodes;
    std::vector<int> songNext;
    int root = -1;
    int last = -1;  // the album node of lastSong
    FilingOrder::Song lastSong;
    std::unordered_map<NodeKey, int, NodeKeyHash> index;
};

}  // namespace

std::vector<int> FilingOrder::walk(const std::vector<Song>& songs) {
    MiniTree tree(songs.size());
    for (size_t i = 0; i < songs.size(); ++i) tree.file(static_cast<int>(i), songs[i]);
    return tree.walk();
}
