// The four texts a search looks at (title, album, artist, genre) of every song of a library
// tree, folded once and laid end to end in the order of the search's walk (every genre,
// artist and album other than " all", in store order, then every title of the album), so
// that a word is looked for in one pass over that text instead of through each song's
// records. Made for one store as it is (its serial number and change count); a store that
// changed since, or another store, needs it made again.
//
// A song holds a word exactly when SearchWord::foundIn says so: its texts are the ones
// foundIn reads, folded by TextFold as SearchWord folds them, and a zero byte (which no word
// holds) ends each text, so no word is found across two.
#pragma once

#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

#include "library/MMemory.h"

class SearchTexts {
public:
    struct Song {
        int title = 0;  // the title record
        // The stored values of the genre, artist and album (offset, length; length 0: none).
        int valueAt[3] = {0, 0, 0};
        int valueLength[3] = {0, 0, 0};
        // Where its folded texts end in the laid-out text.
        uint32_t textEnd = 0;
        bool anyText = false;  // one of the four is not empty
    };

    // Whether this holds store as it is now.
    bool current(const MMemory& store) const;
    // Reads store's tree, which holds about songCount songs.
    void make(const MMemory& store, int songCount);
    void clear();

    const std::vector<Song>& songs() const { return songs_; }
    // Calls visit(i) for every song i (into songs()) that holds the folded word, in order.
    template <typename Visit>
    void forEachHolding(std::string_view foldedWord, Visit visit) const;
    // Whether song i holds the folded word.
    bool holds(size_t i, std::string_view foldedWord) const;
    // The stored value of level (0 genre, 1 artist, 2 album) of song, read from store.
    static std::string_view value(const MMemory& store, const Song& song, int level) {
        return store.bytes().substr(static_cast<size_t>(song.valueAt[level]),
                                    static_cast<size_t>(song.valueLength[level]));
    }

private:
    uint32_t textStart(size_t i) const { return i == 0 ? 0 : songs_[i - 1].textEnd; }

    std::vector<Song> songs_;
    std::string text;
    uint64_t serial = 0;
    uint64_t changes = 0;
    bool made = false;
};

template <typename Visit>
void SearchTexts::forEachHolding(std::string_view word, Visit visit) const {
    if (word.empty()) {
        for (size_t i = 0; i < songs_.size(); ++i) {
            if (songs_[i].anyText)
                visit(i);
        }
        return;
    }
    const std::string_view all(text);
    size_t i = 0;
    for (size_t at = all.find(word); at != std::string_view::npos && i < songs_.size();) {
        // The song whose texts hold the match: a step at a time while it is near.
        while (i < songs_.size() && songs_[i].textEnd <= at) {
            if (i + 8 < songs_.size() && songs_[i + 8].textEnd <= at) {
                size_t lo = i + 8, hi = songs_.size();
                while (lo < hi) {
                    const size_t mid = lo + (hi - lo) / 2;
                    if (songs_[mid].textEnd <= at)
                        lo = mid + 1;
                    else
                        hi = mid;
                }
                i = lo;
                break;
            }
            ++i;
        }
        if (i >= songs_.size())
            break;
        visit(i);
        at = all.find(word, songs_[i].textEnd);
        ++i;
    }
}
