#include "library/PlannedFiling.h"

#include <algorithm>
#include <bit>
#include <climits>
#include <cstring>
#include <functional>

#include "library/ChunkThreads.h"
#include "library/MDatabase.h"
#include "library/MRecord.h"
#include "library/TitlePairs.h"

namespace {

const std::string_view kAllLabel(MDatabase::kAll);

// A record of a label or title: its header, the text, a zero.
int recordSize(std::string_view text) {
    return static_cast<int>(text.size()) + MRecord::kHeaderSize + 1;
}

// The labels of the song's six paths, in the order filing looks them up.
void pathsOf(const PlannedFiling::Song& song, std::string_view (&paths)[6][3]) {
    const std::string_view g = song.labels[0], a = song.labels[1], b = song.labels[2];
    const std::string_view all = kAllLabel;
    const std::string_view table[6][3] = {{g, a, b},   {all, a, b},   {g, all, b},
                                          {g, a, all}, {all, a, all}, {all, all, b}};
    std::copy(&table[0][0], &table[0][0] + 18, &paths[0][0]);
}

// A title list the statistics count (MDatabase::counted).
bool counted(const std::string_view (&path)[3]) {
    return path[0] == kAllLabel && path[1] != kAllLabel && path[2] != kAllLabel;
}

void putWord(char* at, int value) {
    uint32_t v = static_cast<uint32_t>(value);
    if constexpr (std::endian::native != std::endian::little)
        v = __builtin_bswap32(v);
    std::memcpy(at, &v, sizeof v);
}

// A whole label or title record at offset.
void putRecord(char* base, int offset, std::string_view text, int prev, int next, int ptr) {
    char* record = base + offset;
    putWord(record + MRecord::kLengthField, recordSize(text));
    putWord(record + MRecord::kPrevField, prev);
    putWord(record + MRecord::kNextField, next);
    putWord(record + MRecord::kPtrField, ptr);
    std::memcpy(record + MRecord::kHeaderSize, text.data(), text.size());
    record[MRecord::kHeaderSize + text.size()] = '\0';
}

}  // namespace

void PlannedFiling::clear() {
    std::vector<Label>().swap(labels);
    std::vector<ListHead>().swap(labelHeads);
    std::vector<int>().swap(table);
    std::vector<int>().swap(starts);
    std::vector<int>().swap(pairsAt);
    std::vector<uint32_t>().swap(fresh);
    std::vector<int>().swap(titleNext);
    std::vector<int>().swap(titlePrev);
}

bool PlannedFiling::file(MMemory& target, const MMemory& source, const std::vector<Song>& songs,
                         Counts& counts) {
    const int used = target.getUsed();
    if (songs.empty() || used != MMemory::kHeaderSize || target.getInt(0) != -1)
        return false;
    Counts made;
    if (!plan(used, songs, made))
        return false;
    if (target.grow(total - used) != used)
        return false;
    write(target.ptr(0), source, songs);
    target.setInt(0, root.offset);
    counts = made;
    return true;
}

int PlannedFiling::labelOf(int parent, std::string_view text, bool& made) {
    const size_t mask = table.size() - 1;
    const size_t hash = std::hash<std::string_view>()(text) ^
                        (static_cast<size_t>(parent + 1) * 0x9E3779B97F4A7C15ull);
    for (size_t slot = hash & mask;; slot = (slot + 1) & mask) {
        const int at = table[slot];
        if (at == 0) {
            labels.push_back(Label{text, parent});
            labelHeads.emplace_back();
            table[slot] = static_cast<int>(labels.size());
            made = true;
            const int label = static_cast<int>(labels.size()) - 1;
            if (labels.size() * 2 > table.size())
                growTable();
            return label;
        }
        const Label& l = labels[static_cast<size_t>(at - 1)];
        if (l.parent == parent && l.text == text)
            return at - 1;
    }
}

void PlannedFiling::growTable() {
    table.assign(table.size() * 2, 0);
    const size_t mask = table.size() - 1;
    for (size_t i = 0; i < labels.size(); ++i) {
        const Label& l = labels[i];
        const size_t hash = std::hash<std::string_view>()(l.text) ^
                            (static_cast<size_t>(l.parent + 1) * 0x9E3779B97F4A7C15ull);
        size_t slot = hash & mask;
        while (table[slot] != 0) slot = (slot + 1) & mask;
        table[slot] = static_cast<int>(i) + 1;
    }
}

int PlannedFiling::prepend(ListHead& head, int64_t ref, int offset) {
    const int next = head.ref < 0 ? 0 : head.offset;
    if (head.ref >= kTitle)
        titlePrev[static_cast<size_t>(head.ref - kTitle)] = offset;
    else if (head.ref >= 0)
        labels[static_cast<size_t>(head.ref)].prev = offset;
    head.ref = ref;
    head.offset = offset;
    return next;
}

bool PlannedFiling::plan(int used, const std::vector<Song>& songs, Counts& counts) {
    const size_t n = songs.size();
    labels.clear();
    labelHeads.clear();
    table.assign(std::max<size_t>(table.size(), 1024), 0);
    starts.resize(n);
    pairsAt.resize(n);
    fresh.resize(n);
    titleNext.resize(n * 6);
    titlePrev.assign(n * 6, 0);
    root = ListHead();
    Memo memo[6][3];
    // Past this the store could not grow by what the plan takes.
    constexpr int64_t kLimit = INT_MAX - MMemory::kStep;
    int64_t at = used;
    std::string_view paths[6][3];
    for (size_t s = 0; s < n; ++s) {
        const Song& song = songs[s];
        if (!song.sound)
            return false;
        for (const std::string_view label : song.labels) {
            if (label.empty())
                return false;
        }
        pathsOf(song, paths);
        starts[s] = static_cast<int>(at);
        uint32_t made = 0;
        for (int p = 0; p < 6; ++p) {
            if (p == 5) {
                pairsAt[s] = static_cast<int>(at);
                at += song.bytes;
            }
            int parent = -1;
            for (int level = 0; level < 3; ++level) {
                const std::string_view text = paths[p][level];
                Memo& m = memo[p][level];
                if (m.parent != parent || m.text != text) {
                    bool isNew = false;
                    const int label = labelOf(parent, text, isNew);
                    if (isNew) {
                        made |= 1u << (p * 3 + level);
                        ListHead& list = parent < 0 ? root : labelHeads[static_cast<size_t>(parent)];
                        const int next = prepend(list, label, static_cast<int>(at));
                        Label& l = labels[static_cast<size_t>(label)];
                        l.record = static_cast<int>(at);
                        l.next = next;
                        at += recordSize(text);
                        if (text != kAllLabel) {
                            if (level == 0)
                                ++counts.genres;
                            else if (paths[p][0] == kAllLabel &&
                                     (level == 1 || paths[p][1] != kAllLabel))
                                ++(level == 1 ? counts.artists : counts.albums);
                        }
                    }
                    m = Memo{parent, label, text};
                }
                parent = m.label;
            }
            const size_t title = s * 6 + static_cast<size_t>(p);
            titleNext[title] = prepend(labelHeads[static_cast<size_t>(parent)],
                                       kTitle + static_cast<int64_t>(title), static_cast<int>(at));
            at += recordSize(song.labels[3]);
            if (counted(paths[p]))
                ++counts.songs;
            if (at > kLimit)
                return false;
        }
        fresh[s] = made;
    }
    total = static_cast<int>(at);
    return true;
}

void PlannedFiling::write(char* base, const MMemory& source, const std::vector<Song>& songs) const {
    const size_t n = songs.size();
    constexpr size_t kPerThread = 4096;
    ChunkThreads::run(n + labels.size(), kPerThread, [&](size_t begin, size_t end) {
        TitlePairs pairs;
        std::string_view paths[6][3];
        for (size_t i = begin; i < end; ++i) {
            if (i >= n) {
                const size_t label = i - n;
                const Label& l = labels[label];
                putRecord(base, l.record, l.text, l.prev, l.next, labelHeads[label].offset);
                continue;
            }
            const Song& song = songs[i];
            pathsOf(song, paths);
            const int chain = song.bytes > 0 ? pairsAt[i] + song.head : -1;
            int at = starts[i];
            for (int p = 0; p < 6; ++p) {
                if (p == 5)
                    at += song.bytes;
                for (int level = 0; level < 3; ++level) {
                    if (fresh[i] & (1u << (p * 3 + level)))
                        at += recordSize(paths[p][level]);
                }
                const size_t title = i * 6 + static_cast<size_t>(p);
                putRecord(base, at, song.labels[3], titlePrev[title], titleNext[title], chain);
                at += recordSize(song.labels[3]);
            }
            if (song.bytes > 0 && pairs.read(source, song.title))
                pairs.write(base, pairsAt[i]);
        }
    });
}
