#include "library/SearchTexts.h"

#include <algorithm>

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
    std::vector<Song>().swap(songs_);
    std::string().swap(text);
    made = false;
}

void SearchTexts::make(const MMemory& store, int songCount) {
    songs_.clear();
    text.clear();
    // Room for the songs and their texts at once: growing by copies costs more than the
    // walk. A song's texts take about a tenth of its room in the store.
    songs_.reserve(static_cast<size_t>(std::max(songCount, 0)));
    text.reserve(static_cast<size_t>(std::max(store.getUsed(), 0)) / 6);
    const SearchWord any{CString()};
    const std::string_view bytes = store.bytes();
    std::string_view texts[4];
    std::string folded;
    auto offsetOf = [&bytes](std::string_view value) {
        return value.empty() ? 0 : static_cast<int>(value.data() - bytes.data());
    };
    nonAll(store, 0, [&](int genre) {
        nonAll(store, genre + MRecord::kPtrField, [&](int artist) {
            nonAll(store, artist + MRecord::kPtrField, [&](int album) {
                for (int title = store.getInt(album + MRecord::kPtrField); title > 0;
                     title = store.getInt(title + MRecord::kNextField)) {
                    any.foundIn(store, title, texts);
                    Song song;
                    song.title = title;
                    // foundIn reads the four keys in the order title, album, artist, genre.
                    const std::string_view labels[3] = {texts[SearchWord::kGenre],
                                                        texts[SearchWord::kArtist],
                                                        texts[SearchWord::kAlbum]};
                    for (int level = 0; level < 3; ++level) {
                        song.valueAt[level] = offsetOf(labels[level]);
                        song.valueLength[level] = static_cast<int>(labels[level].size());
                    }
                    for (const std::string_view value : texts) {
                        song.anyText = song.anyText || !value.empty();
                        TextFold::foldInto(value, folded);
                        text += folded;
                        text += '\0';
                    }
                    song.textEnd = static_cast<uint32_t>(text.size());
                    songs_.push_back(song);
                }
            });
        });
    });
    serial = store.serial();
    changes = store.changeCount();
    made = true;
}

bool SearchTexts::holds(size_t i, std::string_view word) const {
    const Song& song = songs_[i];
    if (word.empty())
        return song.anyText;
    const uint32_t start = textStart(i);
    return std::string_view(text).substr(start, song.textEnd - start).find(word) !=
           std::string_view::npos;
}
