/*
 * Maps a parent record and a label to a record offset through a hash table that probes one slot
 * after another. The table's size is a power of two and add keeps it at most half full, so each
 * probe meets an empty slot and ends. A slot holds the full hash, the parent and the offset; find
 * reads the label bytes from the store to settle a match. fill builds the table from the genres
 * down to the albums.
 */
#include "library/LabelIndex.h"

#include <algorithm>
#include <cstring>
#include <functional>

#include "library/MRecord.h"

uint64_t LabelIndex::hashOf(int parent, std::string_view label) {
    const uint64_t h = std::hash<std::string_view>{}(label);
    // The cast through uint32_t keeps the parent from being sign-extended. The factor is odd, so
    // one label under two parents gets two different hashes; parent 0 leaves the label's hash as
    // it is.
    return h ^ (static_cast<uint64_t>(static_cast<uint32_t>(parent)) * 0x9E3779B97F4A7C15ull);
}

int LabelIndex::find(const MMemory& store, int parent, std::string_view label) const {
    if (table.empty())
        return -1;
    const uint64_t hash = hashOf(parent, label);
    const size_t mask = table.size() - 1;
    const std::string_view bytes = store.bytes();
    for (size_t i = hash & mask;; i = (i + 1) & mask) {
        const Slot& slot = table[i];
        if (slot.record == 0)
            return -1;
        if (slot.hash != hash || slot.parent != parent)
            continue;
        // A plain label record: a 16-byte header, the label and its zero.
        const size_t at = static_cast<size_t>(slot.record) + MRecord::kHeaderSize;
        // The zero after the label is checked so that a longer stored label does not match by its
        // beginning: Rock does not find Rockabilly.
        if (at + label.size() < bytes.size() && bytes[at + label.size()] == '\0' &&
            std::memcmp(bytes.data() + at, label.data(), label.size()) == 0)
            return slot.record;
    }
}

void LabelIndex::add(int parent, std::string_view label, int record) {
    if (record <= 0)
        return;
    // 1024 slots take 512 records, and the 513th doubles them. An empty table grows here too,
    // before the mask is taken from its size.
    if ((count + 1) * 2 > table.size())
        growTable();
    const uint64_t hash = hashOf(parent, label);
    const size_t mask = table.size() - 1;
    size_t i = hash & mask;
    while (table[i].record != 0) i = (i + 1) & mask;
    table[i] = Slot{hash, parent, record};
    ++count;
}

void LabelIndex::erase(int parent, std::string_view label, int record) {
    if (table.empty() || record <= 0)
        return;
    const size_t mask = table.size() - 1;
    size_t hole = hashOf(parent, label) & mask;
    // The record is matched instead of the label, so the store is not read; the label only gives
    // the home slot.
    while (table[hole].record != record || table[hole].parent != parent) {
        if (table[hole].record == 0)
            return;
        hole = (hole + 1) & mask;
    }
    table[hole] = Slot{};
    --count;
    // Slots after the hole move back into it unless their home lies cyclically after it:
    // every entry stays reachable from its home without a gap on the way.
    for (size_t i = (hole + 1) & mask; table[i].record != 0; i = (i + 1) & mask) {
        const size_t home = table[i].hash & mask;
        // In 8 slots with the hole at 6 and an entry at 1, home 7 stays, as its probe does not
        // cross 6; home 6 moves into the hole.
        const bool stays = hole <= i ? (hole < home && home <= i) : (hole < home || home <= i);
        if (stays)
            continue;
        table[hole] = table[i];
        table[i] = Slot{};
        hole = i;
    }
}

bool LabelIndex::fill(const MMemory& store) {
    clear();
    std::vector<int> genres;
    std::vector<int> artists;
    bool whole = fillList(store, 0, 0, &genres);
    for (size_t g = 0; whole && g < genres.size(); ++g) {
        artists.clear();
        whole = fillList(store, genres[g] + MRecord::kPtrField, genres[g], &artists);
        for (size_t a = 0; whole && a < artists.size(); ++a)
            whole = fillList(store, artists[a] + MRecord::kPtrField, artists[a], nullptr);
    }
    if (!whole)
        clear();
    return whole;
}

bool LabelIndex::fillList(const MMemory& store, int headWord, int parent,
                          std::vector<int>* children) {
    // Every record takes at least 17 bytes: a longer walk runs in a circle.
    const int most = std::max(store.getUsed(), 0) / 17;
    int steps = 0;
    for (int at = store.getInt(headWord); at > 0; at = store.getInt(at + MRecord::kNextField)) {
        if (++steps > most)
            return false;
        std::string_view label;
        // Only plain label records are found by their label, here as in a walk.
        if (!store.textAt(at + MRecord::kHeaderSize, label) ||
            store.getInt(at + MRecord::kLengthField) != static_cast<int>(label.size()) + 17)
            continue;
        if (find(store, parent, label) > 0)
            return false;
        add(parent, label, at);
        if (children)
            children->push_back(at);
    }
    return true;
}

void LabelIndex::growTable() {
    std::vector<Slot> old;
    old.swap(table);
    table.assign(old.empty() ? 1024 : old.size() * 2, Slot{});
    const size_t mask = table.size() - 1;
    for (const Slot& slot : old) {
        if (slot.record == 0)
            continue;
        // The stored hash gives the new home, so growing needs neither the labels nor the store.
        size_t i = slot.hash & mask;
        while (table[i].record != 0) i = (i + 1) & mask;
        table[i] = slot;
    }
}

void LabelIndex::clear() {
    std::vector<Slot>().swap(table);
    count = 0;
}

void LabelIndex::takeRoom(LabelIndex& spare) {
    if (count != 0 || spare.table.size() <= table.size())
        return;
    table.swap(spare.table);
    // giveRoom leaves old slots in the table it hands over; they must go before the first find or
    // add here.
    std::fill(table.begin(), table.end(), Slot{});
    spare.clear();
}

void LabelIndex::giveRoom(LabelIndex& spare) {
    if (table.size() > spare.table.size())
        table.swap(spare.table);
    // What spare held is not kept: emptied when taken again.
    spare.count = 0;
    clear();
}
