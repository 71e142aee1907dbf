#include "library/LabelIndex.h"

#include <cstring>
#include <functional>

#include "library/MRecord.h"

uint64_t LabelIndex::hashOf(int parent, std::string_view label) {
    const uint64_t h = std::hash<std::string_view>{}(label);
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
        if (at + label.size() < bytes.size() && bytes[at + label.size()] == '\0' &&
            std::memcmp(bytes.data() + at, label.data(), label.size()) == 0)
            return slot.record;
    }
}

void LabelIndex::add(int parent, std::string_view label, int record) {
    if (record <= 0)
        return;
    if ((count + 1) * 2 > table.size())
        growTable();
    const uint64_t hash = hashOf(parent, label);
    const size_t mask = table.size() - 1;
    size_t i = hash & mask;
    while (table[i].record != 0) i = (i + 1) & mask;
    table[i] = Slot{hash, parent, record};
    ++count;
}

void LabelIndex::growTable() {
    std::vector<Slot> old;
    old.swap(table);
    table.assign(old.empty() ? 1024 : old.size() * 2, Slot{});
    const size_t mask = table.size() - 1;
    for (const Slot& slot : old) {
        if (slot.record == 0)
            continue;
        size_t i = slot.hash & mask;
        while (table[i].record != 0) i = (i + 1) & mask;
        table[i] = slot;
    }
}

void LabelIndex::clear() {
    std::vector<Slot>().swap(table);
    count = 0;
}
