// The key/value pairs of a title record as a song made of it would hold them, in the order
// filing a song writes them: empty keys and values left out, a repeated key keeping its first
// place and its last value, then the pairs in the walk order of the song's map (its buckets
// in order, the newest key of a bucket first). Read from a store without making a song, and
// written to another store as filing the song would write them.
#pragma once

#include <cstdint>
#include <string_view>
#include <vector>

#include "library/MList.h"
#include "library/MMemory.h"
#include "library/MRecord.h"

class TitlePairs {
public:
    // Reads the pairs of the title record at title, through const reads alone (so on any
    // thread): false, with nothing kept, when a record of the chain lies partly outside
    // the store or a key is not a plain 4-byte key. A sound store never gives false.
    bool read(const MMemory& store, int title);
    // Reads them as a walk of the records would, any fault reported by the store.
    void readAny(const MRecord& title);

    // The label of the first pair with this 4-byte key code (as keyCode gives it), cut to
    // what a tag line carries; " unknown" without one.
    std::string_view label(uint32_t code) const;
    static uint32_t keyCode(std::string_view key);
    // A non-empty value cut to what a tag line carries (as MTags::fit cuts it).
    static std::string_view fit(std::string_view value);

    // The bytes the pairs' records take in a store.
    int bytes() const { return bytes_; }
    // Where, in the records written from offset at, the record that ends up first in the
    // list (the last written) starts.
    int headAt(int at) const;
    // Prepends the pairs to list one by one.
    void prependTo(MList& list) const;
    // Writes the pairs' records into the store whose bytes start at base from offset at on,
    // byte for byte as prependTo writes them into an empty list whose records start there.
    // Only for pairs read() took.
    void write(char* base, int at) const;
    // Where the records read() took lie in its store when they lie there exactly as write()
    // would write them: one after another from that offset in the order written, none left
    // out or given another value (as the filing of a song leaves them). Their bytes, copied
    // by copyLaidOut, are then what write() writes. -1 otherwise.
    int laidOutAt(const MMemory& store) const;
    // Copies the bytes bytes of records from offset from of source (as laidOutAt found them)
    // to offset at of the store whose bytes start at base, their links moved along.
    static void copyLaidOut(char* base, int at, const MMemory& source, int from, int bytes);

private:
    struct Pair {
        std::string_view key, value;
        uint32_t code;  // keyCode of key
        unsigned bucket;
        int at;  // its record in the store read
    };
    // Adds a pair read, in chain order.
    void add(const Pair& pair);
    // Orders the pairs as a song's map walks them.
    void order();
    // The map bucket of the 4-byte keys met last: a library uses a handful of keys.
    struct BucketCache {
        uint32_t codes[16] = {};
        unsigned buckets[16] = {};
        unsigned of(uint32_t code, std::string_view key);
    };

    std::vector<Pair> pairs;
    std::vector<int> pairOrder;
    std::vector<int> pairNext;
    BucketCache buckets;
    int bytes_ = 0;
    int records = 0;  // the records of the chain read()
};
