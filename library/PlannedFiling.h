// Files songs into an empty tree, byte for byte as MDatabase files them one after another
// (six title records a song, label records where a path meets a label first, the song's
// pairs between its fifth and sixth title record), but in two steps: one ordered pass that
// works out, in arrays of its own and without touching the store, where every record lands
// and what its links hold, then the records written, on several threads, into room taken
// once. A record's links follow from the order alone: a record goes first in its list, so
// its next is the member filed before it and its previous the member filed after it; a
// label's child list starts at its newest child.
//
// The object keeps its arrays between filings, so that a search filing large results again
// and again reuses memory that is the process's already.
#pragma once

#include <cstdint>
#include <string_view>
#include <vector>

#include "library/MMemory.h"

class PlannedFiling {
public:
    // A song to file, as read from its title record (TitlePairs) in the source store.
    struct Song {
        std::string_view labels[4];  // genre, artist, album, title, as the tree carries them
        int bytes = 0;               // what its pairs' records take
        int head = 0;                // the pairs' first record, from where they start
        int title = 0;               // its title record in the source store
        bool sound = false;          // read without a fault
        int at = -1;                 // where filing in turn put its pairs; -1: as filed
        // Where its pairs' records lie in the source as they are written, to be copied as
        // they lie (TitlePairs::laidOutAt); -1: written anew.
        int from = -1;
    };
    // What filing made, as MDatabase's statistics count it (see MDatabase::filedCounts).
    struct Counts {
        int genres = 0, artists = 0, albums = 0, songs = 0;
    };

    // Reads the songs of the title records of source, in their order, on several threads.
    // They stay here until the next read, for file() or for filing them in turn. With
    // planAlong, for a file() into an empty tree that follows, the calling thread plans that
    // filing meanwhile, each run of songs as soon as it is read: the ordered pass takes about
    // as long as the read, and overlapped the two cost little more than one of them.
    std::vector<Song>& read(const MMemory& source, const std::vector<int>& titles,
                            bool planAlong = false);
    // Files the songs read into target, which holds the header of an empty tree and nothing
    // else; the pairs are read again from source, which stays unchanged meanwhile. false,
    // with target unchanged, when the plan cannot vouch for the result: a song read with a
    // fault, an empty label, a store that would pass what it may hold, a target that is not
    // an empty tree.
    bool file(MMemory& target, const MMemory& source, Counts& counts);
    // Makes the arrays room for songs songs (and as many labels) and writes them once, in
    // huge pages where offered, so that their pages are the process's before a filing needs
    // them: for a thread of its own, on an object no filing uses meanwhile. What was read
    // is dropped (the songs' array holds songs empty songs, read as faulty).
    void prepare(size_t songs);

private:
    // A label record: its place in the store and its links, and the key it is found by.
    struct Label {
        std::string_view text;
        uint64_t key = 0;  // of its path's labels (keyOf)
        int parent = -1;   // the label of the level above; -1: the root list
        int record = 0;
        int next = 0;
        int prev = 0;
    };
    // A list's newest record: a label (its index) or a title record (song * 6 + path, plus
    // kTitle); -1: the list is empty. A label's child list starts at its head's offset.
    static constexpr int64_t kTitle = int64_t{1} << 40;
    struct ListHead {
        int64_t ref = -1;
        int offset = 0;
    };
    // A song's labels as the ordered pass needs them, worked out beforehand on several
    // threads so that the pass reads no text: the hash of its genre, artist and album, how
    // many of them, from the genre on, are the song's before it too, and whether one of them
    // reads " all".
    struct Keys {
        uint64_t hash[3];
        int kept;
        bool anyAll;
    };

    // The label under parent with text, whose path has the key given, made when missing
    // (fresh then true).
    int labelOf(int parent, std::string_view text, uint64_t key, bool& fresh);
    // The key of a label's path from its parent's key and the hash of its text.
    static uint64_t keyOf(uint64_t parent, uint64_t text);
    static size_t slotOf(uint64_t key, size_t mask);
    // How many of song's labels, from the genre on, are before's too.
    static int keptFrom(const Song& before, const Song& song);
    // Links a record at offset (ref as in ListHead) first in the list whose head is head;
    // the record's next.
    int prepend(ListHead& head, int64_t ref, int offset);
    void growTable();
    // The runs of songs the read has finished, for a plan that follows it.
    struct ReadRuns;
    // Reads the songs of run run (kRun songs from run * kRun on).
    void readRun(const MMemory& source, const std::vector<int>& titles, size_t run);
    // Waits until the read has finished every song up to song.
    void awaitRead(ReadRuns& runs, size_t song);
    // Plans the filing of the songs read into an empty tree whose records start at used;
    // with runs, as the read that runs meanwhile finishes them.
    bool plan(int used, Counts& counts, ReadRuns* runs);
    void write(char* base, const MMemory& source) const;

    std::vector<Song> songs_;

    std::vector<Label> labels;
    std::vector<ListHead> labelHeads;  // the child list of each label
    // The labels by key: the key's upper half and the label's index + 1 (0: free).
    struct Slot {
        uint32_t tag = 0;
        int label = 0;
    };
    std::vector<Slot> table;
    std::vector<Keys> keys;  // per song
    // Per song: where its records start and its pairs lie, which label records it made
    // (bit path * 3 + level), and each title record's links.
    std::vector<int> starts;
    std::vector<int> pairsAt;
    std::vector<uint32_t> fresh;
    std::vector<int> titleNext;
    std::vector<int> titlePrev;
    ListHead root;
    int total = 0;
    // A plan made along the last read, for the file() that follows it: whether it holds, and
    // what it counted.
    bool plannedAlong = false;
    bool planSound = false;
    Counts plannedCounts;
};
