/*
 * Keeps one pending read in a static slot. start() stamps the files and launches a reader thread,
 * which reads and checks the store while a second thread reads the file list. take() joins the
 * reader, then compares folder and stamps before handing the result over. The slot has no lock.
 */
#include "library/LoadAhead.h"

#include <array>
#include <thread>
#include <utility>

#include "library/MDatabase.h"
#include "platform/FileStamp.h"
#include "util/Logger.h"

namespace {

constexpr std::array<const char*, 3> kNames{"Jukovant.jv", "Jukovant.jvfls", "Jukovant.jvtgs"};
using Stamps = std::array<platform::FileStamp, kNames.size()>;

Stamps stampsOf(const CString& folder) {
    Stamps stamps;
    for (size_t i = 0; i < kNames.size(); ++i)
        platform::getFileStamp(folder + "/" + kNames[i], stamps[i]);
    return stamps;
}

struct Pending {
    CString folder;
    Stamps before;
    std::unique_ptr<LoadAhead::Loaded> loaded;
    std::thread reader;
};

std::unique_ptr<Pending>& pending() {
    static std::unique_ptr<Pending> one;
    return one;
}

// Empties the slot before waiting, so a second call gets null and start() may begin again.
std::unique_ptr<Pending> finish() {
    std::unique_ptr<Pending> done = std::move(pending());
    if (done && done->reader.joinable())
        done->reader.join();
    return done;
}

}  // namespace

void LoadAhead::start(const CString& folder) {
    if (pending())
        return;
    auto ahead = std::make_unique<Pending>();
    ahead->folder = folder;
    // Taken before anything is read: a file that changes while it is read shows too.
    ahead->before = stampsOf(folder);
    ahead->loaded = std::make_unique<Loaded>();
    // Points at the heap object, so it stays valid when ahead moves into the slot.
    Loaded* loaded = ahead->loaded.get();
    loaded->store = RefPtr<MMemory>(new MMemory());
    loaded->store->setDir(folder);
    loaded->files.setDir(folder);
    ahead->reader = std::thread([loaded] {
        std::thread files([loaded] { loaded->filesRead = loaded->files.read(); });
        loaded->stored = loaded->store->read() == 0;
        if (loaded->stored) {
            // The count follows links, so it runs only on a store that passed this check.
            loaded->refused = MDatabase::refusalOfLoaded(*loaded->store);
            if (loaded->refused.IsEmpty())
                loaded->counts = MDatabase::countTree(loaded->store);
        }
        files.join();
    });
    pending() = std::move(ahead);
}

std::unique_ptr<LoadAhead::Loaded> LoadAhead::take(const CString& folder) {
    const std::unique_ptr<Pending> done = finish();
    if (!done)
        return nullptr;
    if (done->folder != folder) {
        logger.log("Read ahead dropped: for", done->folder);
        return nullptr;
    }
    if (stampsOf(folder) != done->before) {
        logger.log("Read ahead dropped: the library's files changed");
        return nullptr;
    }
    return std::move(done->loaded);
}

// The joined thread is no longer joinable, so a later finish() skips the wait.
void LoadAhead::settle() {
    if (pending() && pending()->reader.joinable())
        pending()->reader.join();
}

// Destroying a std::thread that is still joinable would terminate the process, hence the join in
// finish().
void LoadAhead::drop() {
    finish();
}
