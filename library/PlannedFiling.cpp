#include "library/PlannedFiling.h"

#include <algorithm>
#include <atomic>
#include <bit>
#include <climits>
#include <cstring>
#include <functional>
#include <iterator>
#include <system_error>
#include <thread>
#include <utility>

#include "library/ChunkThreads.h"
#include "library/MDatabase.h"
#include "library/MRecord.h"
#include "library/TitlePairs.h"
#include "platform/HugePages.h"
#include "platform/UsableCores.h"
#include "util/Logger.h"

namespace {

const std::string_view kAllLabel(MDatabase::kAll);

// The keys of the labels a song is filed under.
const uint32_t kGenre = TitlePairs::keyCode("TCON");
const uint32_t kArtist = TitlePairs::keyCode("TPE1");
const uint32_t kAlbum = TitlePairs::keyCode("TALB");
const uint32_t kName = TitlePairs::keyCode("TIT2");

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

size_t PlannedFiling::slotOf(uint64_t key, size_t mask) {
    return static_cast<size_t>(key ^ (key >> 29)) & mask;
}

uint64_t PlannedFiling::keyOf(uint64_t parent, uint64_t text) {
    uint64_t x = (std::rotl(parent, 23) ^ text) * 0x9E3779B97F4A7C15ull;
    return x ^ (x >> 31);
}

bool PlannedFiling::file(MMemory& target, const MMemory& source, Counts& counts) {
    const int used = target.getUsed();
    if (songs_.empty() || used != MMemory::kHeaderSize || target.getInt(0) != -1)
        return false;
    Counts made;
    // A plan made along the read serves this one filing.
    const bool along = std::exchange(plannedAlong, false);
    if (along ? !planSound : !plan(used, made, nullptr))
        return false;
    if (along)
        made = plannedCounts;
    // Every byte of the room is written below.
    if (target.growToFill(total - used) != used)
        return false;
    write(target.ptr(0), source);
    target.setInt(0, root.offset);
    counts = made;
    return true;
}

void PlannedFiling::prepare(size_t songs) {
    // Each song brings a label or so at most in a library of albums; more grow as they come.
    // The table holds twice the labels at least, as labelOf keeps it.
    // The arrays a filing sizes to its songs are left sized, so that the first filing does
    // not make all their items again.
    const std::function<void()> rooms[] = {
        [&] { platform::readySized(songs_, songs); },
        [&] { platform::readySized(keys, songs); },
        [&] { platform::readySized(starts, songs); },
        [&] { platform::readySized(pairsAt, songs); },
        [&] { platform::readySized(fresh, songs); },
        [&] { platform::readySized(titleNext, songs * 6); },
        [&] { platform::readySized(titlePrev, songs * 6); },
        [&] { platform::readyRoom(labels, songs); },
        [&] { platform::readyRoom(labelHeads, songs); },
        [&] { platform::readyRoom(table, std::bit_ceil(songs * 2 + 1)); },
    };
    // Side by side: a fresh page is dear on a virtual machine, and each array is its own.
    ChunkThreads::runBeside(std::size(rooms), 1, [&rooms](size_t begin, size_t end) {
        for (size_t i = begin; i < end; ++i) rooms[i]();
    });
}

int PlannedFiling::labelOf(int parent, std::string_view text, uint64_t key, bool& made) {
    const size_t mask = table.size() - 1;
    const uint32_t tag = static_cast<uint32_t>(key >> 32);
    for (size_t slot = slotOf(key, mask);; slot = (slot + 1) & mask) {
        const Slot found = table[slot];
        if (found.label == 0) {
            labels.push_back(Label{text, key, parent});
            labelHeads.emplace_back();
            table[slot] = Slot{tag, static_cast<int>(labels.size())};
            made = true;
            const int label = static_cast<int>(labels.size()) - 1;
            if (labels.size() * 2 > table.size())
                growTable();
            return label;
        }
        if (found.tag != tag)
            continue;
        const Label& l = labels[static_cast<size_t>(found.label - 1)];
        if (l.key == key && l.parent == parent && l.text == text)
            return found.label - 1;
    }
}

void PlannedFiling::growTable() {
    table.assign(table.size() * 2, Slot{});
    const size_t mask = table.size() - 1;
    for (size_t i = 0; i < labels.size(); ++i) {
        const uint64_t key = labels[i].key;
        size_t slot = slotOf(key, mask);
        while (table[slot].label != 0) slot = (slot + 1) & mask;
        table[slot] = Slot{static_cast<uint32_t>(key >> 32), static_cast<int>(i) + 1};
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

// The read goes in runs of this many songs, handed out in their order: a plan that follows
// it waits for one run at a time.
constexpr size_t kRun = 4096;

struct PlannedFiling::ReadRuns {
    explicit ReadRuns(size_t runs) : done(runs) {}
    std::vector<std::atomic<bool>> done;
    size_t readTo = 0;  // the songs before it are read, as far as the plan looked
};

void PlannedFiling::readRun(const MMemory& source, const std::vector<int>& titles, size_t run) {
    const size_t begin = run * kRun;
    const size_t end = std::min(begin + kRun, titles.size());
    // The arrays' places are taken once: read through this object at every song, they would
    // share a cache line with the sizes of the arrays that the plan beside the read grows, and
    // each song would wait for that line to come back from the plan's core.
    Song* const songs = songs_.data();
    Keys* const songKeys = keys.data();
    // The run's title records have no previous link until the plan gives them one.
    std::fill(titlePrev.begin() + static_cast<std::ptrdiff_t>(begin * 6),
              titlePrev.begin() + static_cast<std::ptrdiff_t>(end * 6), 0);
    const int* const titleOf = titles.data();
    TitlePairs pairs;
    const std::hash<std::string_view> hashOf;
    const char* const base = source.bytes().data();
    constexpr size_t kTitleAhead = 16;
    constexpr size_t kPairsAhead = 8;
    for (size_t i = begin; i < end; ++i) {
        if (i + kTitleAhead < end)
            __builtin_prefetch(base + titleOf[i + kTitleAhead] + MRecord::kPtrField);
        if (i + kPairsAhead < end) {
            const int first = source.getInt(titleOf[i + kPairsAhead] + MRecord::kPtrField);
            if (first > 0) {
                for (int line = 0; line < 4; ++line) __builtin_prefetch(base + first + 64 * line);
            }
        }
        Song& song = songs[i];
        song = Song();
        song.title = titleOf[i];
        song.sound = pairs.read(source, titleOf[i]);
        Keys& k = songKeys[i];
        k = Keys{{0, 0, 0}, 0, false};
        if (!song.sound)
            continue;
        song.labels[0] = pairs.label(kGenre);
        song.labels[1] = pairs.label(kArtist);
        song.labels[2] = pairs.label(kAlbum);
        song.labels[3] = pairs.label(kName);
        song.bytes = pairs.bytes();
        song.head = pairs.headAt(0);
        song.from = pairs.laidOutAt(source);
        for (int level = 0; level < 3; ++level) k.hash[level] = hashOf(song.labels[level]);
        k.anyAll = song.labels[0] == kAllLabel || song.labels[1] == kAllLabel ||
                   song.labels[2] == kAllLabel;
        // The first song of a run compares with a song another thread reads: later.
        if (i > begin)
            k.kept = keptFrom(songs[i - 1], song);
    }
}

void PlannedFiling::awaitRead(ReadRuns& runs, size_t song) {
    while (runs.readTo <= song) {
        const size_t first = runs.readTo;
        runs.done[first / kRun].wait(false, std::memory_order_acquire);
        if (first > 0)
            keys[first].kept = keptFrom(songs_[first - 1], songs_[first]);
        runs.readTo = std::min(first + kRun, songs_.size());
    }
}

std::vector<PlannedFiling::Song>& PlannedFiling::read(const MMemory& source,
                                                      const std::vector<int>& titles,
                                                      bool planAlong) {
    const size_t n = titles.size();
    songs_.resize(n);
    keys.resize(n);
    titlePrev.resize(n * 6);
    plannedAlong = false;
    ReadRuns runs((n + kRun - 1) / kRun);
    auto readRuns = [&](size_t begin, size_t end) {
        for (size_t run = begin; run < end; ++run) {
            readRun(source, titles, run);
            runs.done[run].store(true, std::memory_order_release);
            runs.done[run].notify_one();
        }
    };
    // Songs of one run are read on the calling thread at once; a single core gains nothing
    // from a plan beside the read.
    std::jthread reader;
    if (planAlong && runs.done.size() > 1 && platform::usableCores() > 1) {
        try {
            reader = std::jthread([&] { ChunkThreads::runBeside(runs.done.size(), 1, readRuns); });
        } catch (const std::system_error& e) {
            logger.log("PlannedFiling: no thread to read beside the plan:", e.what());
        }
    }
    if (reader.joinable()) {
        plannedCounts = Counts();
        planSound = plan(MMemory::kHeaderSize, plannedCounts, &runs);
        plannedAlong = true;
        reader.join();
    } else {
        ChunkThreads::run(runs.done.size(), 1, readRuns);
    }
    for (size_t first = kRun; first < n; first += kRun)
        keys[first].kept = keptFrom(songs_[first - 1], songs_[first]);
    return songs_;
}

int PlannedFiling::keptFrom(const Song& before, const Song& song) {
    int kept = 0;
    while (kept < 3 && song.labels[kept] == before.labels[kept]) ++kept;
    return kept;
}

bool PlannedFiling::plan(int used, Counts& counts, ReadRuns* runs) {
    const std::vector<Song>& songs = songs_;
    const size_t n = songs.size();
    // A song read with a fault or an empty label cannot be planned.
    auto unplannable = [](const Song& song) {
        return !song.sound || std::any_of(std::begin(song.labels), std::end(song.labels),
                                          [](std::string_view label) { return label.empty(); });
    };
    if (!runs && std::any_of(songs.begin(), songs.end(), unplannable))
        return false;
    labels.clear();
    labelHeads.clear();
    // The whole room the table has: grown from a small table, a large plan would rehash its
    // labels again and again (the first search after the room was made ready).
    table.assign(std::max<size_t>(table.capacity(), 1024), Slot{});
    starts.resize(n);
    pairsAt.resize(n);
    fresh.resize(n);
    titleNext.resize(n * 6);
    // Each run of songs had its title records' previous links cleared by its reader, off
    // this thread; planned after the read, they are cleared here.
    if (!runs)
        titlePrev.assign(n * 6, 0);
    root = ListHead();
    // Which of the song's labels each level of each path is; -1: " all".
    static constexpr int kFrom[6][3] = {{0, 1, 2},  {-1, 1, 2},  {0, -1, 2},
                                        {0, 1, -1}, {-1, 1, -1}, {-1, -1, 2}};
    const uint64_t allHash = std::hash<std::string_view>()(kAllLabel);
    // The key of each level of each path of song s: its labels' hashes, from the genre on.
    using PathKeys = uint64_t[6][3];
    auto keysOf = [&](size_t s, uint64_t(&out)[6][3]) {
        const Keys& k = keys[s];
        for (int p = 0; p < 6; ++p) {
            uint64_t key = 0;
            for (int level = 0; level < 3; ++level) {
                const int from = kFrom[p][level];
                key = keyOf(key, from < 0 ? allHash : k.hash[from]);
                out[p][level] = key;
            }
        }
    };
    // The table's slots of songs a little ahead are asked for meanwhile, instead of waiting
    // on memory at every new album; the keys worked out for that wait here for their song.
    constexpr size_t kAhead = 24;
    PathKeys keysAhead[kAhead + 1];
    auto keysFor = [&keysAhead](size_t s) -> PathKeys& { return keysAhead[s % (kAhead + 1)]; };
    // The label each level of each path found last, under which parent: it stays the
    // label while the parent and the text stay (as kept tells, without reading the text).
    struct Memo {
        int parent = -2;
        int label = -1;
    };
    Memo memo[6][3];
    // Past this the store could not grow by what the plan takes.
    constexpr int64_t kLimit = INT_MAX - MMemory::kStep;
    int64_t at = used;
    for (size_t s = 0; s < n; ++s) {
        if (runs) {
            if (s + kAhead >= runs->readTo)
                awaitRead(*runs, std::min(s + kAhead, n - 1));
            if (unplannable(songs[s]))
                return false;
        }
        const Song& song = songs[s];
        const Keys& k = keys[s];
        const bool sameLists = s > 0 && k.kept == 3;
        if (s + kAhead < n && keys[s + kAhead].kept < 3) {
            PathKeys& ahead = keysFor(s + kAhead);
            keysOf(s + kAhead, ahead);
            for (const auto& path : ahead) {
                for (const uint64_t key : path)
                    __builtin_prefetch(&table[slotOf(key, table.size() - 1)]);
            }
        }
        // A song with lists of its own had its keys worked out ahead, unless it is among the
        // first.
        PathKeys& pathKeys = keysFor(s);
        if (!sameLists && s < kAhead)
            keysOf(s, pathKeys);
        starts[s] = static_cast<int>(at);
        uint32_t made = 0;
        for (int p = 0; p < 6; ++p) {
            if (p == 5) {
                pairsAt[s] = static_cast<int>(at);
                at += song.bytes;
            }
            int parent = memo[p][2].label;
            if (!sameLists) {
                parent = -1;
                for (int level = 0; level < 3; ++level) {
                    const int from = kFrom[p][level];
                    Memo& m = memo[p][level];
                    const bool sameText = from < 0 || (s > 0 && k.kept > from);
                    if (m.parent != parent || !sameText) {
                        const std::string_view text = from < 0 ? kAllLabel : song.labels[from];
                        bool isNew = false;
                        const int label = labelOf(parent, text, pathKeys[p][level], isNew);
                        if (isNew) {
                            made |= 1u << (p * 3 + level);
                            ListHead& list =
                                parent < 0 ? root : labelHeads[static_cast<size_t>(parent)];
                            const int next = prepend(list, label, static_cast<int>(at));
                            Label& l = labels[static_cast<size_t>(label)];
                            l.record = static_cast<int>(at);
                            l.next = next;
                            at += recordSize(text);
                            if (text != kAllLabel) {
                                const bool allGenre =
                                    kFrom[p][0] < 0 || song.labels[0] == kAllLabel;
                                const bool allArtist =
                                    kFrom[p][1] < 0 || song.labels[1] == kAllLabel;
                                if (level == 0)
                                    ++counts.genres;
                                else if (allGenre && (level == 1 || !allArtist))
                                    ++(level == 1 ? counts.artists : counts.albums);
                            }
                        }
                        m = Memo{parent, label};
                    }
                    parent = m.label;
                }
            }
            const size_t title = s * 6 + static_cast<size_t>(p);
            titleNext[title] = prepend(labelHeads[static_cast<size_t>(parent)],
                                       kTitle + static_cast<int64_t>(title), static_cast<int>(at));
            at += recordSize(song.labels[3]);
            if (at > kLimit)
                return false;
        }
        fresh[s] = made;
        // The statistics count a song's title lists under " all" with an artist and an album
        // other than " all": its second path, and others where its own labels read " all".
        if (!k.anyAll) {
            ++counts.songs;
        } else {
            std::string_view paths[6][3];
            pathsOf(song, paths);
            for (const auto& path : paths) counts.songs += counted(path) ? 1 : 0;
        }
    }
    total = static_cast<int>(at);
    return true;
}

void PlannedFiling::write(char* base, const MMemory& source) const {
    const std::vector<Song>& songs = songs_;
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
            // Pairs that lie in the source as they are written are copied as they lie.
            if (song.bytes > 0 && song.from >= 0)
                TitlePairs::copyLaidOut(base, pairsAt[i], source, song.from, song.bytes);
            else if (song.bytes > 0 && pairs.read(source, song.title))
                pairs.write(base, pairsAt[i]);
        }
    });
}
