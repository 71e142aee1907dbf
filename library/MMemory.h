// The library's record store: one growable block of bytes that is saved and loaded as the
// file Jukovant.jv without any conversion. Numbers inside are 32-bit little-endian at any
// byte offset; records link by offsets, so the block may move when it grows. Every byte
// between the used size and the capacity is zero, so a newly reserved record starts as zeros.
// Shared by reference count (RefPtr<MMemory>); one thread at a time, or several that only
// read it through its const members (a search walks the library on a thread of its own
// while the calling thread reads it too).
#pragma once

#include <algorithm>
#include <bit>
#include <climits>
#include <cstdint>
#include <cstring>
#include <string_view>

#include "library/RefCounted.h"
#include "library/RefPtr.h"
#include "platform/CString.h"
#include "platform/FileStamp.h"
#include "platform/WinTypes.h"

class DbFileSet;

class MMemory : public RefCounted<MMemory> {
public:
    static constexpr int kStep = 5000;
    static constexpr int kHeaderSize = 100;

    // Empty (used -1) with one zeroed block of 5000 bytes; the file name, when given, is the
    // store's file path.
    MMemory();
    explicit MMemory(const CString& fileName);
    MMemory(const MMemory&) = delete;
    MMemory& operator=(const MMemory&) = delete;
    ~MMemory();

    // Back to empty: one zeroed block of 5000 bytes, used -1.
    void reset();
    // Reserves n zero bytes at the end (used -1 counts as 0) and returns their offset; the
    // capacity grows in steps of 5000 bytes. -1 when n is negative or the store would pass
    // 2 GB or memory runs out; nothing changes then.
    int grow(int n) {
        const int start = used < 0 ? 0 : used;
        if (n < 0 || n > capacity - start || n > INT_MAX - kStep - start)
            return growBlock(n);
        if (start < written)
            zeroWritten(start + n);
        used = start + n;
        ++changes;
        return start;
    }
    // grow for n bytes that the caller writes, every one, before anything reads them: what a
    // store freed earlier left there is not zeroed first.
    int growToFill(int n) {
        const int start = used < 0 ? 0 : used;
        const int left = written;
        written = std::min(written, start);
        const int at = grow(n);
        // Past the new end, what is left is zeroed as the store grows on.
        written = left;
        return at;
    }
    // Makes room for n bytes in all without moving the block again before then: a hint for
    // a store about to be filled with a known upper bound. The room is a mapping of its own,
    // so pages never written cost nothing; a block of a mapped store freed earlier (or made
    // ready by prepareSpares) is taken again when large enough, the smallest such (until then
    // up to two stay with the process). The used size, capacity and contents are unchanged;
    // false (nothing changed) when memory runs out.
    bool reserve(int n);
    // Sees that count blocks (at most two) of at least n bytes are kept for the next reserves
    // or held by stores (whose blocks come back when they go), mapping those missing and
    // writing zeros over their first `touch` bytes on several threads, so that their pages
    // are the process's before a store needs them. A search fills one store while the last
    // one's is shown: two blocks serve the first two searches. For a thread of its own: it
    // takes a while; a reserve meanwhile that the block being written would serve waits for
    // it (fresh pages of its own, beside those writes, would cost both more), others map
    // afresh.
    static void prepareSpares(int n, int touch, int count);
    // Unmaps all but the count largest blocks kept for reserves: for when no search follows.
    static void keepSpares(int count);
    // How many blocks are kept for reserves now.
    static int keptSpares();
    // The 32-bit value at offset; -1 unless all four bytes lie within 0 to used - 1.
    // Inline: every list walk reads its links through here.
    int getInt(int offset) const {
        if (offset < 0 || used < 4 || offset > used - 4)
            return -1;
        uint32_t v;
        std::memcpy(&v, buffer + offset, sizeof v);
        return static_cast<int>(toLittle(v));
    }
    // 0, or -1 with nothing stored under the same bound.
    int setInt(int offset, int value) {
        if (offset < 0 || used < 4 || offset > used - 4)
            return -1;
        const uint32_t v = toLittle(static_cast<uint32_t>(value));
        std::memcpy(buffer + offset, &v, sizeof v);
        ++changes;
        return 0;
    }
    // Links the record of length bytes that grow just made room for at offset first in the
    // list whose head word is at headWord (-1 there: the list is empty), and writes its
    // header: what MList does through checked reads and writes, in one step. false, with
    // nothing written, when the head word or the list's first record lies outside the store.
    bool linkFirst(int headWord, int offset, int length) {
        if (headWord < 0 || used < 16 || headWord > used - 4 || offset < 0 || offset > used - 16)
            return false;
        int first = static_cast<int>(word(headWord));
        if (first == -1)
            first = 0;
        if (first != 0) {
            if (first < 0 || first > used - 8)
                return false;
            putWord(first + 4, static_cast<uint32_t>(offset));
        }
        const uint32_t header[4] = {toLittle(static_cast<uint32_t>(length)), 0,
                                    toLittle(static_cast<uint32_t>(first)), 0};
        std::memcpy(buffer + offset, header, sizeof header);
        putWord(headWord, static_cast<uint32_t>(offset));
        ++changes;
        return true;
    }
    // Copies text and a zero to offset when they lie within the used bytes; false otherwise.
    bool putText(int offset, std::string_view text) {
        if (offset < 0 || static_cast<int64_t>(offset) + static_cast<int64_t>(text.size()) >= used)
            return false;
        std::memcpy(buffer + offset, text.data(), text.size());
        buffer[offset + static_cast<int>(text.size())] = '\0';
        ++changes;
        return true;
    }
    // The header of a record that grow just made room for at offset: its length, no previous
    // record, next, and no child list yet.
    void setHeader(int offset, int length, int next) {
        if (offset < 0 || used < 16 || offset > used - 16)
            return;
        const uint32_t header[4] = {toLittle(static_cast<uint32_t>(length)), 0,
                                    toLittle(static_cast<uint32_t>(next)), 0};
        std::memcpy(buffer + offset, header, sizeof header);
        ++changes;
    }
    // The address of the byte at offset; null when the offset is negative or beyond used.
    char* ptr(int offset) {
        ++changes;
        return offset < 0 || offset > used ? nullptr : buffer + offset;
    }
    // Copies text and its zero to offset; -1 when they would not lie within the used bytes.
    int setString(int offset, const char* text);
    // The address of the byte at offset when 0 <= offset < used. Otherwise null, and the
    // first such access of a store shows "Fatal error: MMemory::addr: ..." (later ones are
    // only traced): the store is damaged, and whoever asked stops using it.
    char* addr(int offset);
    // The zero-terminated text at offset; false (and an empty view) when it does not end
    // within the used bytes.
    bool textAt(int offset, std::string_view& text) const {
        text = std::string_view();
        if (offset < 0 || offset >= used)
            return false;
        const void* end = std::memchr(buffer + offset, 0, static_cast<size_t>(used - offset));
        if (!end)
            return false;
        text = std::string_view(buffer + offset, static_cast<size_t>(static_cast<const char*>(end) -
                                                                     (buffer + offset)));
        return true;
    }

    // folder + "/Jukovant.jv" becomes the file path.
    void setDir(const CString& folder);
    CString getDir() const { return folder; }
    const CString& getPath() const { return path; }

    // Loads the whole file: 0, or -1 with the store unchanged when there is no path, the file
    // cannot be opened or read, is empty, or is too large for 32-bit offsets.
    int read();
    // Takes over what other loaded with read() (its block, size and the stamp of the file it
    // read), as if this store had read it; other is left empty.
    void takeLoaded(MMemory& other);
    // Replaces the file with the used bytes (atomically): 0; -1 without a path or when empty;
    // -1 and the message "Unable to save Jukovant database <path>" when it cannot be written.
    int write();
    // Adds the used bytes to a set of files being saved together; false when there is no
    // path, the store is empty, or the set cannot take the file.
    bool stage(DbFileSet& set) const;
    // 1 when the file is not the one last loaded (it changed, or was replaced, also by this
    // store's own save); 0 when it is, or without a path, or when the file cannot be reached.
    BOOL changedOnDisk() const;

    int getUsed() const { return used; }
    // Unique to this store object in the process; with changeCount() (which moves on with
    // every write, and every address handed out for writing), tells whether the store still
    // holds what it held when something was worked out from it.
    uint64_t serial() const { return serialNumber; }
    uint64_t changeCount() const { return changes; }
    int getCapacity() const { return capacity; }
    std::string_view bytes() const;

private:
    // grow when the capacity must grow first, or n is refused.
    int growBlock(int n);
    // Zeros what an earlier store left in the block from used up to end (as far as it wrote).
    void zeroWritten(int end);
    // The store's words are little-endian whatever the host's order; a swap on either side.
    static uint32_t toLittle(uint32_t v) {
        if constexpr (std::endian::native == std::endian::little)
            return v;
        else
            return __builtin_bswap32(v);
    }
    // Unchecked: the caller checked the bounds.
    uint32_t word(int offset) const {
        uint32_t v;
        std::memcpy(&v, buffer + offset, sizeof v);
        return toLittle(v);
    }
    void putWord(int offset, uint32_t value) {
        const uint32_t v = toLittle(value);
        std::memcpy(buffer + offset, &v, sizeof v);
    }
    void allocate();
    // A block of size bytes for a store read from its file, freed with std::free.
    static char* newBlock(int size);
    // Gives the block back, to the heap or, when reserve mapped it, to the system.
    void freeBlock();

    char* buffer = nullptr;
    int capacity = 0;   // in whole steps, as the store's contract counts it
    int allocated = 0;  // the real block: grows geometrically so appends do not copy often
    int used = -1;
    bool mapped = false;  // the block is a mapping made by reserve
    // Past used, the block may hold what the store that had it before wrote, up to here: a
    // block handed on is zeroed as the store grows over it, not all at once.
    int written = 0;
    CString folder;
    CString path;
    platform::FileStamp loadedStamp;
    bool damageReported = false;
    uint64_t serialNumber;
    uint64_t changes = 0;
};
