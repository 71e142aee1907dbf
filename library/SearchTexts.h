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
//
// On a large library the texts are made on several threads, each a run of neighbouring
// albums, and each run keeps the memory its thread wrote: the walk goes through the runs in
// turn.
#pragma once

#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

#include "library/MMemory.h"

class SearchWord;

class SearchTexts {
public:
    struct Song {
        int title = 0;  // the title record
        // The stored values of the genre, artist and album (offset, length; length 0: none).
        int valueAt[3] = {0, 0, 0};
        int valueLength[3] = {0, 0, 0};
        // Where its folded texts end in its run's text.
        uint32_t textEnd = 0;
        bool anyText = false;  // one of the four is not empty
    };

    // Whether this holds store as it is now.
    bool current(const MMemory& store) const;
    // Reads store's tree, which holds about songCount songs.
    void make(const MMemory& store, int songCount);
    void clear();

    // The number of songs.
    size_t size() const { return songCount_; }
    // Calls visit(song, texts) for every song that holds the folded word, in the walk's
    // order, with the song's folded texts (each ended by a zero byte).
    template <typename Visit>
    void forEachHolding(std::string_view foldedWord, Visit visit) const;
    // How many songs hold the folded word.
    size_t countHolding(std::string_view foldedWord) const;
    // The songs lie in runs, one after another in the walk's order; a search reads them on
    // several threads, each run on one.
    size_t runCount() const { return runs.size(); }
    // How many songs of each run hold the folded word, counted on several threads.
    std::vector<size_t> countsHolding(std::string_view foldedWord) const;
    // forEachHolding for the songs of one run alone.
    template <typename Visit>
    void forEachHoldingIn(size_t run, std::string_view foldedWord, Visit visit) const {
        runs[run].forEachHolding(foldedWord, visit);
    }
    // The stored value of level (0 genre, 1 artist, 2 album) of song, read from store.
    static std::string_view value(const MMemory& store, const Song& song, int level) {
        return store.bytes().substr(static_cast<size_t>(song.valueAt[level]),
                                    static_cast<size_t>(song.valueLength[level]));
    }

private:
    // The songs and texts of a run of neighbouring albums, made on one thread.
    struct Run {
        std::vector<Song> songs;
        std::string text;
        std::string folded;  // room for one text while it is folded

        std::string_view textsOf(size_t i) const {
            const uint32_t start = i == 0 ? 0 : songs[i - 1].textEnd;
            return std::string_view(text).substr(start, songs[i].textEnd - start);
        }
        template <typename Visit>
        void forEachHolding(std::string_view foldedWord, Visit& visit) const;
    };

    static void readAlbum(const MMemory& store, const SearchWord& any, int album, Run& run);

    std::vector<Run> runs;
    size_t songCount_ = 0;
    uint64_t serial = 0;
    uint64_t changes = 0;
    bool made = false;
};

template <typename Visit>
void SearchTexts::forEachHolding(std::string_view word, Visit visit) const {
    for (const Run& run : runs) run.forEachHolding(word, visit);
}

template <typename Visit>
void SearchTexts::Run::forEachHolding(std::string_view word, Visit& visit) const {
    if (word.empty()) {
        for (size_t i = 0; i < songs.size(); ++i) {
            if (songs[i].anyText)
                visit(songs[i], textsOf(i));
        }
        return;
    }
    const std::string_view all(text);
    size_t i = 0;
    for (size_t at = all.find(word); at != std::string_view::npos && i < songs.size();) {
        // The song whose texts hold the match: a step at a time while it is near.
        while (i < songs.size() && songs[i].textEnd <= at) {
            if (i + 8 < songs.size() && songs[i + 8].textEnd <= at) {
                size_t lo = i + 8, hi = songs.size();
                while (lo < hi) {
                    const size_t mid = lo + (hi - lo) / 2;
                    if (songs[mid].textEnd <= at)
                        lo = mid + 1;
                    else
                        hi = mid;
                }
                i = lo;
                break;
            }
            ++i;
        }
        if (i >= songs.size())
            break;
        visit(songs[i], textsOf(i));
        at = all.find(word, songs[i].textEnd);
        ++i;
    }
}
