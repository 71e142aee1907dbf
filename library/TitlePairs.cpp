#include "library/TitlePairs.h"

#include <algorithm>
#include <bit>
#include <cstring>
#include <iterator>

#include "library/CSong.h"
#include "library/MTags.h"
#include "platform/CMapString.h"

namespace {

// The bucket of a song's map that holds key; the key's text ends with a zero in its store.
unsigned bucketOf(std::string_view key) {
    return CMapStringToString::HashKey(key.data()) % CMapStringToString::kDefaultHashSize;
}

// A label as MTags::fit makes it from a non-empty value: a prefix.
std::string_view fitLabel(std::string_view value) {
    if (value.size() <= static_cast<size_t>(MTags::kMaxField))
        return value;
    size_t end = MTags::kMaxField;
    while (end > 0 && (static_cast<unsigned char>(value[end]) & 0xC0) == 0x80) --end;
    return value.substr(0, end);
}

void putWord(char* at, int value) {
    uint32_t v = static_cast<uint32_t>(value);
    if constexpr (std::endian::native != std::endian::little)
        v = __builtin_bswap32(v);
    std::memcpy(at, &v, sizeof v);
}

// A record of a key/value pair: its header, the key, a zero, the value, a zero.
int recordSize(std::string_view value) {
    return static_cast<int>(value.size()) + 22;
}

}  // namespace

uint32_t TitlePairs::keyCode(std::string_view key) {
    if (key.size() != 4)
        return 0;
    uint32_t code;
    std::memcpy(&code, key.data(), sizeof code);
    return code;
}

unsigned TitlePairs::BucketCache::of(uint32_t code, std::string_view key) {
    const size_t slot = (code * 0x9E3779B1u) >> 28;
    if (codes[slot] != code) {
        codes[slot] = code;
        buckets[slot] = bucketOf(key);
    }
    return buckets[slot];
}

bool TitlePairs::read(const MMemory& store, int title) {
    pairs.clear();
    bytes_ = 0;
    records = 0;
    const std::string_view bytes = store.bytes();
    const int used = store.getUsed();
    // A word of the store read the way a record's field is, which reports a word outside.
    auto inside = [used](int offset) { return offset >= 0 && used >= 4 && offset <= used - 4; };
    if (!inside(title + MRecord::kPtrField))
        return false;
    for (int at = store.getInt(title + MRecord::kPtrField); at > 0;) {
        const size_t keyAt = static_cast<size_t>(at) + MRecord::kHeaderSize;
        const bool shortKey = keyAt + 5 <= bytes.size() && bytes[keyAt + 4] == '\0' &&
                              std::memchr(bytes.data() + keyAt, 0, 4) == nullptr;
        std::string_view value;
        if (!shortKey || !store.textAt(at + MRecord::kHeaderSize + 5, value) ||
            !inside(at + MRecord::kNextField)) {
            pairs.clear();
            return false;
        }
        const std::string_view key = bytes.substr(keyAt, 4);
        add(Pair{key, value, keyCode(key), 0, at});
        ++records;
        at = store.getInt(at + MRecord::kNextField);
    }
    order();
    return true;
}

void TitlePairs::readAny(const MRecord& title) {
    pairs.clear();
    bytes_ = 0;
    records = -1;
    const std::string_view bytes = (*title.store)->bytes();
    for (int at = title.ptr(); at > 0;) {
        const MRecord child(title.store, at);
        // Mostly a 4-byte key, read without looking for its end.
        const size_t keyAt = static_cast<size_t>(at) + MRecord::kHeaderSize;
        const bool shortKey = keyAt + 5 <= bytes.size() && bytes[keyAt + 4] == '\0' &&
                              std::memchr(bytes.data() + keyAt, 0, 4) == nullptr;
        const std::string_view key = shortKey ? bytes.substr(keyAt, 4) : child.labelView();
        add(Pair{key, child.valueView(), keyCode(key), 0, at});
        at = child.next();
    }
    order();
}

void TitlePairs::add(const Pair& read) {
    if (read.key.empty() || read.value.empty())
        return;
    size_t i = 0;
    while (i < pairs.size() &&
           (pairs[i].code != read.code || (read.code == 0 && pairs[i].key != read.key)))
        ++i;
    if (i < pairs.size()) {
        bytes_ += recordSize(read.value) - recordSize(pairs[i].value);
        pairs[i].value = read.value;
        return;
    }
    Pair pair = read;
    pair.bucket = pair.code != 0 ? buckets.of(pair.code, pair.key) : bucketOf(pair.key);
    bytes_ += recordSize(pair.value);
    pairs.push_back(pair);
}

void TitlePairs::order() {
    // A song's map walks its buckets in order, the newest key of a bucket first: each bucket
    // gathers its pairs newest first, then the buckets are read in order.
    int first[CMapStringToString::kDefaultHashSize];
    std::fill(std::begin(first), std::end(first), -1);
    pairNext.resize(pairs.size());
    for (size_t i = 0; i < pairs.size(); ++i) {
        pairNext[i] = first[pairs[i].bucket];
        first[pairs[i].bucket] = static_cast<int>(i);
    }
    pairOrder.clear();
    for (int head : first) {
        for (int i = head; i >= 0; i = pairNext[static_cast<size_t>(i)]) pairOrder.push_back(i);
    }
}

std::string_view TitlePairs::label(uint32_t code) const {
    for (const Pair& pair : pairs) {
        if (pair.code == code)
            return fitLabel(pair.value);
    }
    return std::string_view(CSong::kUnknown);
}

std::string_view TitlePairs::fit(std::string_view value) {
    return fitLabel(value);
}

int TitlePairs::headAt(int at) const {
    if (pairOrder.empty())
        return at;
    return at + bytes_ - recordSize(pairs[static_cast<size_t>(pairOrder.back())].value);
}

void TitlePairs::prependTo(MList& list) const {
    for (int i : pairOrder) {
        const Pair& pair = pairs[static_cast<size_t>(i)];
        list.prependPair(pair.key, pair.value);
    }
}

void TitlePairs::write(char* base, int at) const {
    // Each record goes in front of the one before it: its next is that one, and that one's
    // previous is this one.
    int before = 0;
    for (size_t n = 0; n < pairOrder.size(); ++n) {
        const Pair& pair = pairs[static_cast<size_t>(pairOrder[n])];
        const int size = recordSize(pair.value);
        const int after = n + 1 < pairOrder.size() ? at + size : 0;
        char* record = base + at;
        putWord(record + MRecord::kLengthField, size);
        putWord(record + MRecord::kPrevField, after);
        putWord(record + MRecord::kNextField, before);
        putWord(record + MRecord::kPtrField, 0);
        std::memcpy(record + MRecord::kHeaderSize, pair.key.data(), 4);
        record[MRecord::kHeaderSize + 4] = '\0';
        std::memcpy(record + MRecord::kHeaderSize + 5, pair.value.data(), pair.value.size());
        record[size - 1] = '\0';
        before = at;
        at += size;
    }
}

int TitlePairs::laidOutAt(const MMemory& store) const {
    // A pair left out or given a later value would leave its record out of the copy.
    if (pairOrder.empty() || records != static_cast<int>(pairs.size()))
        return -1;
    const int from = pairs[static_cast<size_t>(pairOrder.front())].at;
    int at = from;
    int before = 0;
    for (size_t n = 0; n < pairOrder.size(); ++n) {
        const Pair& pair = pairs[static_cast<size_t>(pairOrder[n])];
        const int size = recordSize(pair.value);
        const int after = n + 1 < pairOrder.size() ? at + size : 0;
        // The key, the value and their zeros were read where write() puts them; the header's
        // words must be the ones it writes.
        if (pair.at != at || store.getInt(at + MRecord::kLengthField) != size ||
            store.getInt(at + MRecord::kPrevField) != after ||
            store.getInt(at + MRecord::kNextField) != before ||
            store.getInt(at + MRecord::kPtrField) != 0)
            return -1;
        before = at;
        at += size;
    }
    return from;
}

void TitlePairs::copyLaidOut(char* base, int at, const MMemory& source, int from, int bytes) {
    std::memcpy(base + at, source.bytes().data() + from, static_cast<size_t>(bytes));
    const int moved = at - from;
    auto move = [moved](char* word) {
        uint32_t v;
        std::memcpy(&v, word, sizeof v);
        if constexpr (std::endian::native != std::endian::little)
            v = __builtin_bswap32(v);
        if (v != 0)
            putWord(word, static_cast<int>(v) + moved);
    };
    for (int offset = 0; offset < bytes;) {
        char* record = base + at + offset;
        move(record + MRecord::kPrevField);
        move(record + MRecord::kNextField);
        uint32_t size;
        std::memcpy(&size, record + MRecord::kLengthField, sizeof size);
        if constexpr (std::endian::native != std::endian::little)
            size = __builtin_bswap32(size);
        offset += static_cast<int>(size);
    }
}
