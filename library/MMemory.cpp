#include "library/MMemory.h"

#include <sys/mman.h>

#include <algorithm>
#include <atomic>
#include <cerrno>
#include <climits>
#include <condition_variable>
#include <cstdlib>
#include <cstring>
#include <iterator>
#include <mutex>
#include <utility>

#include "library/ChunkThreads.h"
#include "library/DbFileSet.h"
#include "platform/AtomicFile.h"
#include "platform/CFile.h"
#include "platform/HugePages.h"
#include "util/AppMessageBox.h"
#include "util/Logger.h"

namespace {

// Blocks of mapped stores given back, and blocks made ready ahead, kept for the next
// reserves: their pages are already the process's, where fresh ones cost a page fault each
// (dear on a virtual machine) and their zeroing. A search's result is shown while the next
// one is filed, so two blocks take turns: one shown, one kept. Until taken they hold the
// memory of one narrowed store each. Stores live on several threads in turn.
struct SpareBlock {
    char* block = nullptr;
    int size = 0;
    int written = 0;  // the bytes that may no longer be zero
};
constexpr int kSpares = 2;
std::mutex spareLock;
SpareBlock spares[kSpares];
int blocksLent = 0;  // mapped blocks that stores hold
// A block prepareSpares is writing now (its size; 0: none): a reserve it would serve waits
// for it rather than meet fresh pages of its own beside those writes.
int comingSize = 0;
std::condition_variable spareCame;

// Keeps block (under spareLock) in an empty place, or in place of the smallest kept block
// when that one is smaller; what does not stay is handed back for unmapping.
SpareBlock keepSpare(SpareBlock block) {
    SpareBlock* smallest = &spares[0];
    for (SpareBlock& kept : spares) {
        if (!kept.block)
            return std::exchange(kept, block);
        if (kept.size < smallest->size)
            smallest = &kept;
    }
    return smallest->size < block.size ? std::exchange(*smallest, block) : block;
}

void unmap(const SpareBlock& block) {
    if (block.block)
        munmap(block.block, static_cast<size_t>(block.size));
}

std::atomic<uint64_t> lastSerial{0};

}  // namespace

MMemory::MMemory() : serialNumber(++lastSerial) {
    allocate();
}

MMemory::MMemory(const CString& fileName) : path(fileName), serialNumber(++lastSerial) {
    allocate();
}

MMemory::~MMemory() {
    freeBlock();
}

void MMemory::freeBlock() {
    if (mapped) {
        SpareBlock given{buffer, allocated, std::max(used, written)};
        {
            const std::lock_guard<std::mutex> lock(spareLock);
            --blocksLent;
            given = keepSpare(given);
        }
        unmap(given);
    } else {
        std::free(buffer);
    }
    buffer = nullptr;
    mapped = false;
    written = 0;
}

void MMemory::zeroWritten(int end) {
    const int from = used < 0 ? 0 : used;
    const int to = std::min(end, written);
    if (to > from)
        std::memset(buffer + from, 0, static_cast<size_t>(to - from));
}

void MMemory::allocate() {
    freeBlock();
    buffer = static_cast<char*>(std::calloc(kStep, 1));
    allocated = buffer ? kStep : 0;
    capacity = allocated;
    used = -1;
    ++changes;
}

void MMemory::reset() {
    allocate();
    damageReported = false;
}

int MMemory::growBlock(int n) {
    const int start = used < 0 ? 0 : used;
    if (n < 0 || n > INT_MAX - kStep - start) {
        CString text;
        text.Format("MMemory::grow: cannot reserve %d bytes after %d", n, start);
        logger.write(text);
        return -1;
    }
    int newCapacity = capacity;
    while (newCapacity - start < n) newCapacity += kStep;
    if (newCapacity > allocated) {
        const int64_t doubled = static_cast<int64_t>(allocated) * 2;
        const int newAllocated =
            static_cast<int>(doubled > newCapacity && doubled < INT_MAX ? doubled : newCapacity);
        char* bigger = nullptr;
        if (mapped) {
            // A mapping grows by fresh zero pages.
            void* moved = mremap(buffer, static_cast<size_t>(allocated),
                                 static_cast<size_t>(newAllocated), MREMAP_MAYMOVE);
            bigger = moved == MAP_FAILED ? nullptr : static_cast<char*>(moved);
        } else {
            bigger = static_cast<char*>(std::realloc(buffer, static_cast<size_t>(newAllocated)));
            if (bigger)
                std::memset(bigger + allocated, 0, static_cast<size_t>(newAllocated - allocated));
        }
        if (!bigger) {
            logger.write("MMemory::grow: out of memory");
            return -1;
        }
        buffer = bigger;
        allocated = newAllocated;
    }
    if (start < written)
        zeroWritten(start + n);
    capacity = newCapacity;
    used = start + n;
    ++changes;
    return start;
}

void MMemory::prepareSpares(int n, int touch, int count) {
    if (n <= 0)
        return;
    touch = std::clamp(touch, 0, n);
    count = std::clamp(count, 0, kSpares);
    for (;;) {
        {
            const std::lock_guard<std::mutex> lock(spareLock);
            // A block a store holds comes back when that store goes (a result replaced by
            // the next): it counts too.
            int fit = blocksLent;
            for (const SpareBlock& kept : spares) fit += kept.block && kept.size >= n ? 1 : 0;
            if (fit >= count)
                return;
            // Known as coming from here on: a reserve now waits for it instead of making
            // one more block than wanted.
            comingSize = n;
        }
        void* fresh = mmap(nullptr, static_cast<size_t>(n), PROT_READ | PROT_WRITE,
                           MAP_PRIVATE | MAP_ANONYMOUS, -1, 0);
        if (fresh == MAP_FAILED) {
            {
                const std::lock_guard<std::mutex> lock(spareLock);
                comingSize = 0;
            }
            spareCame.notify_all();
            return;
        }
        madvise(fresh, static_cast<size_t>(n), MADV_HUGEPAGE);
        // The block is zero already: the writes only make its pages real, a run of huge pages
        // each on several threads (a fresh page is dear on a virtual machine).
        constexpr size_t kRun = size_t{4} << 20;
        char* const block = static_cast<char*>(fresh);
        const size_t length = static_cast<size_t>(touch);
        ChunkThreads::runBeside((length + kRun - 1) / kRun, 16, [&](size_t begin, size_t end) {
            const size_t to = std::min(end * kRun, length);
            std::memset(block + begin * kRun, 0, to - begin * kRun);
        });
        SpareBlock prepared{static_cast<char*>(fresh), n, 0};
        {
            const std::lock_guard<std::mutex> lock(spareLock);
            // Blocks given back meanwhile that are as large stay; a smaller one goes.
            prepared = keepSpare(prepared);
            comingSize = 0;
        }
        spareCame.notify_all();
        const bool kept = prepared.block != fresh;
        unmap(prepared);
        if (!kept)
            return;
    }
}

void MMemory::keepSpares(int count) {
    SpareBlock dropped[kSpares];
    {
        const std::lock_guard<std::mutex> lock(spareLock);
        // The largest stay.
        std::sort(std::begin(spares), std::end(spares),
                  [](const SpareBlock& a, const SpareBlock& b) { return a.size > b.size; });
        for (int i = std::max(count, 0); i < kSpares; ++i)
            dropped[i] = std::exchange(spares[i], SpareBlock());
    }
    for (const SpareBlock& block : dropped) unmap(block);
}

int MMemory::keptSpares() {
    const std::lock_guard<std::mutex> lock(spareLock);
    return static_cast<int>(std::count_if(std::begin(spares), std::end(spares),
                                          [](const SpareBlock& kept) { return kept.block; }));
}

bool MMemory::reserve(int n) {
    if (n <= allocated)
        return true;
    SpareBlock reused;
    {
        std::unique_lock<std::mutex> lock(spareLock);
        // The smallest that is large enough: a larger one may serve a larger store later.
        SpareBlock* best = nullptr;
        for (;;) {
            for (SpareBlock& kept : spares) {
                if (kept.block && kept.size >= n && (!best || kept.size < best->size))
                    best = &kept;
            }
            if (best || comingSize < n)
                break;
            spareCame.wait(lock);
        }
        if (best)
            reused = std::exchange(*best, SpareBlock());
        // Counted before the block is known: given back below when none can be had.
        ++blocksLent;
    }
    char* block = reused.block;
    int size = reused.size;
    if (!block) {
        // A private mapping of its own: its pages are zero until written, and cost nothing
        // until then. calloc would clear the whole block whenever the heap hands back memory
        // it reuses.
        void* fresh = mmap(nullptr, static_cast<size_t>(n), PROT_READ | PROT_WRITE,
                           MAP_PRIVATE | MAP_ANONYMOUS, -1, 0);
        if (fresh == MAP_FAILED) {
            logger.write("MMemory::reserve: out of memory");
            const std::lock_guard<std::mutex> lock(spareLock);
            --blocksLent;
            return false;
        }
        // Huge pages where offered, as for a load: the first writes fault far less often.
        madvise(fresh, static_cast<size_t>(n), MADV_HUGEPAGE);
        block = static_cast<char*>(fresh);
        size = n;
    }
    if (used > 0)
        std::memcpy(block, buffer, static_cast<size_t>(used));
    freeBlock();
    buffer = block;
    allocated = size;
    mapped = true;
    // What the last store wrote past what this one keeps is zeroed as this one grows.
    written = reused.written;
    return true;
}

int MMemory::setString(int offset, const char* text) {
    const size_t size = std::strlen(text) + 1;
    if (offset < 0 || used < 0 || static_cast<size_t>(used - offset) < size || offset > used)
        return -1;
    std::memcpy(buffer + offset, text, size);
    ++changes;
    return 0;
}

char* MMemory::addr(int offset) {
    ++changes;
    if (offset >= 0 && offset < used)
        return buffer + offset;
    CString text;
    text.Format("Fatal error: MMemory::addr: %d %d", offset, used);
    if (!damageReported) {
        damageReported = true;
        AppMessageBox("Warning", text, TRUE, FALSE, 0);
    } else {
        logger.log(text);
    }
    return nullptr;
}

void MMemory::setDir(const CString& newFolder) {
    folder = newFolder;
    path = folder + "/Jukovant.jv";
}

std::string_view MMemory::bytes() const {
    return used > 0 ? std::string_view(buffer, static_cast<size_t>(used)) : std::string_view();
}

char* MMemory::newBlock(int size) {
    // A large store is read into huge pages where the system offers them on request: one
    // page fault in 512 instead of one a page, which is much of the cost of a load. From one
    // huge page up (some 5,000 songs) the faults saved outweigh the last page's unused part.
    constexpr size_t kHuge = size_t{2} << 20;
    if (static_cast<size_t>(size) < kHuge)
        return static_cast<char*>(std::malloc(static_cast<size_t>(size)));
    return static_cast<char*>(platform::takeHugeBlock(static_cast<size_t>(size)));
}

int MMemory::read() {
    if (path.IsEmpty())
        return -1;
    // A store that is not there yet is usual; one that is there and cannot be opened (no
    // regular file: a FIFO there would otherwise hang the start) is worth the log.
    CFile file;
    if (!file.Open(path, CFile::modeRead)) {
        if (errno == ENOENT)
            logger.log("MMemory::read:", file.GetError());
        else
            logger.write("MMemory::read:", file.GetError());
        return -1;
    }
    platform::FileStamp stamp;
    platform::getFileStamp(path, stamp);
    const int64_t length = file.GetLength();
    if (length <= 0)
        return -1;
    if (length >= INT_MAX - kStep) {
        logger.write("MMemory::read: too large for a library store:", path);
        return -1;
    }
    const int size = static_cast<int>(length);
    char* block = newBlock(size);
    if (!block) {
        logger.write("MMemory::read: out of memory for", path);
        return -1;
    }
    int got = 0;
    while (got < size) {
        const UINT n = file.Read(block + got, static_cast<UINT>(size - got));
        if (n == 0)
            break;
        got += static_cast<int>(n);
    }
    if (got != size) {
        logger.write("MMemory::read: cannot read", path, file.GetError());
        std::free(block);
        return -1;
    }
    freeBlock();
    buffer = block;
    allocated = capacity = used = size;
    ++changes;
    loadedStamp = stamp;
    damageReported = false;
    return 0;
}

void MMemory::takeLoaded(MMemory& other) {
    if (&other == this)
        return;
    freeBlock();
    buffer = std::exchange(other.buffer, nullptr);
    capacity = std::exchange(other.capacity, 0);
    allocated = std::exchange(other.allocated, 0);
    used = std::exchange(other.used, -1);
    mapped = std::exchange(other.mapped, false);
    written = std::exchange(other.written, 0);
    loadedStamp = other.loadedStamp;
    damageReported = false;
    ++changes;
    other.reset();
}

bool MMemory::stage(DbFileSet& set) const {
    if (path.IsEmpty() || used < 0)
        return false;
    return set.add(path, bytes());
}

int MMemory::write() {
    if (path.IsEmpty() || used < 0)
        return -1;
    CString error;
    if (!platform::writeFileAtomically(path, bytes(), &error)) {
        logger.write("MMemory::write:", error);
        AppMessageBox("alert", "Unable to save Jukovant database " + path + "\r\n" + error, TRUE,
                      FALSE, 0);
        return -1;
    }
    return 0;
}

BOOL MMemory::changedOnDisk() const {
    if (path.IsEmpty())
        return 0;
    platform::FileStamp now;
    if (!platform::getFileStamp(path, now))
        return 0;
    return now == loadedStamp ? 0 : 1;
}

// Self-checks of the byte store: bounds, growth, typed access, and a write and read back
// through the scratch file "Jukovant.ck" in the current folder. The same steps run on stores
// held by handles and on plain stores.

#include <string_view>
#include <utility>

#include "library/RefPtr.h"
#include "selfcheck/SelfCheck.h"

namespace {

class MMemoryCheck : public SelfCheck {
public:
    MMemoryCheck(CString name, bool byHandle) : SelfCheck(std::move(name)), byHandle(byHandle) {}

    void body(SelfCheckResult& result) override {
        if (byHandle) {
            RefPtr<MMemory> a(new MMemory("Jukovant.ck"));
            RefPtr<MMemory> b(new MMemory("Jukovant.ck"));
            steps(result, *a, *b);
            // The handles release b, then a.
        } else {
            MMemory a("Jukovant.ck");
            MMemory b("Jukovant.ck");
            steps(result, a, b);
        }
    }

private:
    void steps(SelfCheckResult& result, MMemory& a, MMemory& b) const {
        int i = a.setInt(0, 14);
        SELF_CHECK(result, i == -1, "i == -1");
        const int p = a.grow(100);
        SELF_CHECK(result, p == 0, "p == 0");
        i = a.setInt(0, 14);
        SELF_CHECK(result, i == 0, "i == 0");
        i = a.setInt(4, 15);
        SELF_CHECK(result, i == 0, "i == 0");
        i = a.setInt(8, 16);
        SELF_CHECK(result, i == 0, "i == 0");
        i = a.setString(12, "abc");
        SELF_CHECK(result, i == 0, "i == 0");
        readBack(result, a);
        a.write();
        b.read();
        readBack(result, b);
        CFile::Remove("Jukovant.ck");
    }

    void readBack(SelfCheckResult& result, MMemory& store) const {
        int i = store.getInt(0);
        SELF_CHECK(result, i == 14, "i == 14");
        i = store.getInt(4);
        SELF_CHECK(result, i == 15, "i == 15");
        i = store.getInt(8);
        SELF_CHECK(result, i == 16, "i == 16");
        std::string_view t;
        SELF_CHECK(result, store.textAt(12, t) && t == "abc", "strcmp(t,\"abc\") == 0");
    }

    bool byHandle;
};

MMemoryCheck pMemoryCheck("PMemoryTests", true);
MMemoryCheck mMemoryCheck("MMemoryTests", false);

}  // namespace
