#include "library/SearchTexts.h"

#include <algorithm>
#include <numeric>

#include "library/ChunkThreads.h"
#include "library/MDatabase.h"
#include "library/MRecord.h"
#include "library/SearchWord.h"
#include "util/TextFold.h"

namespace {

// The records of the list whose head word is at head that are not labelled " all".
template <typename Visit>
void nonAll(const MMemory& store, int head, Visit visit) {
    const std::string_view bytes = store.bytes();
    const std::string_view all(MDatabase::kAll,
                               std::char_traits<char>::length(MDatabase::kAll) + 1);
    const int allLength = static_cast<int>(all.size()) + MRecord::kHeaderSize;
    for (int at = store.getInt(head); at > 0; at = store.getInt(at + MRecord::kNextField)) {
        if (store.getInt(at) != allLength ||
            bytes.substr(static_cast<size_t>(at) + MRecord::kHeaderSize, all.size()) != all)
            visit(at);
    }
}

}  // namespace

bool SearchTexts::current(const MMemory& store) const {
    return made && serial == store.serial() && changes == store.changeCount();
}

void SearchTexts::clear() {
    std::vector<Run>().swap(runs);
    songCount_ = 0;
    made = false;
}

void SearchTexts::make(const MMemory& store, int songCount) {
    clear();
    // The albums in the order of the walk.
    std::vector<int> albums;
    nonAll(store, 0, [&](int genre) {
        nonAll(store, genre + MRecord::kPtrField, [&](int artist) {
            nonAll(store, artist + MRecord::kPtrField,
                   [&albums](int album) { albums.push_back(album); });
        });
    });
    // A small library is read on this thread alone; a large one in many more runs than
    // threads, for albums differ in their number of songs. Each run stays where its thread
    // made it: copying it all into one place would meet every page of it fresh again.
    const size_t runCount =
        std::min<size_t>(albums.size(), std::clamp(std::max(songCount, 0) / 1024, 1, 256));
    runs.resize(runCount);
    // Room for a run's songs and texts at once: growing by copies costs more than the walk.
    // A song's texts take about a tenth of its room in the store.
    const size_t songsGuess =
        static_cast<size_t>(std::max(songCount, 0)) / std::max<size_t>(runCount, 1);
    const size_t textGuess =
        static_cast<size_t>(std::max(store.getUsed(), 0)) / 6 / std::max<size_t>(runCount, 1);
    ChunkThreads::run(runCount, 1, [&](size_t begin, size_t end) {
        const SearchWord any{CString()};
        for (size_t r = begin; r < end; ++r) {
            Run& run = runs[r];
            run.songs.reserve(songsGuess + songsGuess / 4);
            run.text.reserve(textGuess + textGuess / 4);
            const size_t from = albums.size() * r / runCount;
            const size_t to = albums.size() * (r + 1) / runCount;
            for (size_t a = from; a < to; ++a) readAlbum(store, any, albums[a], run);
            std::string().swap(run.folded);
        }
    });
    for (const Run& run : runs) songCount_ += run.songs.size();
    serial = store.serial();
    changes = store.changeCount();
    made = true;
}

void SearchTexts::readAlbum(const MMemory& store, const SearchWord& any, int album, Run& run) {
    const std::string_view bytes = store.bytes();
    auto offsetOf = [&bytes](std::string_view value) {
        return value.empty() ? 0 : static_cast<int>(value.data() - bytes.data());
    };
    std::string_view texts[4];
    for (int title = store.getInt(album + MRecord::kPtrField); title > 0;
         title = store.getInt(title + MRecord::kNextField)) {
        any.foundIn(store, title, texts);
        Song song;
        song.title = title;
        // foundIn reads the four keys in the order title, album, artist, genre.
        const std::string_view labels[3] = {texts[SearchWord::kGenre], texts[SearchWord::kArtist],
                                            texts[SearchWord::kAlbum]};
        for (int level = 0; level < 3; ++level) {
            song.valueAt[level] = offsetOf(labels[level]);
            song.valueLength[level] = static_cast<int>(labels[level].size());
        }
        for (const std::string_view value : texts) {
            song.anyText = song.anyText || !value.empty();
            TextFold::foldInto(value, run.folded);
            run.text += run.folded;
            run.text += '\0';
        }
        song.textEnd = static_cast<uint32_t>(run.text.size());
        run.songs.push_back(song);
    }
}

size_t SearchTexts::countHolding(std::string_view foldedWord) const {
    const std::vector<size_t> counts = countsHolding(foldedWord);
    return std::accumulate(counts.begin(), counts.end(), size_t{0});
}

std::vector<size_t> SearchTexts::countsHolding(std::string_view foldedWord) const {
    std::vector<size_t> counts(runs.size());
    // A thread reads a few tens of thousands of songs at least: fewer take less time than
    // starting it.
    constexpr size_t kRunsPerThread = 32;
    ChunkThreads::run(runs.size(), kRunsPerThread, [&](size_t begin, size_t end) {
        for (size_t r = begin; r < end; ++r) {
            size_t count = 0;
            auto add = [&count](const Song&, std::string_view) { ++count; };
            runs[r].forEachHolding(foldedWord, add);
            counts[r] = count;
        }
    });
    return counts;
}
