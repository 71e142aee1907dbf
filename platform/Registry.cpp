#include "platform/Registry.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <atomic>
#include <cerrno>
#include <cstdio>
#include <cstring>
#include <deque>
#include <mutex>
#include <string>

#include "platform/AtomicFile.h"
#include "platform/CString.h"
#include "platform/FileLock.h"
#include "platform/Paths.h"
#include "platform/PlatformLog.h"
#include "platform/RegistryFile.h"

struct RegistryKeyHandle {
    CString rootName;
    CString keyPath;    // full section name
    CString storePath;  // the store file in force when the key was opened
    DWORD access = 0;
    platform::RegistrySection values;  // as read at open, refreshed by our own writes
};

namespace {

RegistryKeyHandle localMachine{"HKEY_LOCAL_MACHINE", "HKEY_LOCAL_MACHINE", "", 0, {}};
RegistryKeyHandle currentUser{"HKEY_CURRENT_USER", "HKEY_CURRENT_USER", "", 0, {}};

std::mutex storeMutex;  // the lock file serialises processes; this serialises our threads

std::mutex noticeMutex;
std::deque<CString> notices;

thread_local CString lastError;

bool writeAtomically(const char* path, std::string_view bytes, CString* error) {
    return platform::writeFileAtomically(path, bytes, error);
}

std::atomic<platform::RegistryWriter> storeWriter{writeAtomically};

void report(const CString& text) {
    platform::logLine(("registry: " + text).c_str());
}

// Reports a failure and keeps its reason for RegLastErrorText.
void fail(const CString& reason) {
    lastError = reason;
    report(reason);
}

// Holds an exclusive (or shared) lock on the store's lock file while it lives.
class StoreLock {
public:
    StoreLock(const CString& storePath, bool exclusive) {
        const CString folder = storePath.Left(std::max(storePath.ReverseFind('/'), 0));
        if (exclusive && !folder.IsEmpty())
            platform::makeFolders(folder);
        result_ = lock_.lockFile(
            storePath + ".lock",
            exclusive ? platform::FileLock::Kind::kExclusive : platform::FileLock::Kind::kShared,
            platform::FileLock::Wait::kBlock, platform::FileLock::Access::kOwner);
    }
    // Only a lock file that cannot be opened stops a change: where the file system refuses
    // flock itself, the store is still read and written, unlocked.
    bool mayProceed() const { return result_ != platform::FileLock::Result::kOpenFailed; }
    const std::string& errorText() const { return lock_.errorText(); }

private:
    platform::FileLock lock_;
    platform::FileLock::Result result_ = platform::FileLock::Result::kOpenFailed;
};

enum class Load { kLoaded, kUnusable, kFailed };

// Reads the whole store; a missing file is an empty store. kUnusable, with what was found in
// finding, for a file that must be set aside before the store can be used.
Load loadStore(const CString& path, platform::RegistryFile& store, CString& finding) {
    std::string text;
    CString error;
    switch (platform::readStoreFile(path, text, error)) {
        case platform::StoreFileRead::kMissing:
            store.parse("", error);
            return Load::kLoaded;
        case platform::StoreFileRead::kFolder:
            finding = "is a folder, not a file";
            return Load::kUnusable;
        case platform::StoreFileRead::kOther:
            finding = "is not a regular file (a named pipe, socket or device)";
            return Load::kUnusable;
        case platform::StoreFileRead::kFailed:
            fail(error);
            return Load::kFailed;
        case platform::StoreFileRead::kRead:
            break;
    }
    if (!store.parse(text, error)) {
        finding = "is damaged and cannot be read (" + error + ")";
        return Load::kUnusable;
    }
    return Load::kLoaded;
}

// The first of <path>.damaged, <path>.damaged.2 ... <path>.damaged.99 that is free; "" when
// none is: older damaged copies are never replaced.
CString asideName(const CString& path) {
    for (int n = 1; n < 100; ++n) {
        CString name = path + ".damaged";
        if (n > 1)
            name.AppendFormat(".%d", n);
        struct stat st {};
        if (lstat(name, &st) != 0 && errno == ENOENT)
            return name;
    }
    return CString();
}

// Moves the unusable store file out of the way and starts an empty store. The caller holds
// the exclusive lock.
bool setAside(const CString& path, const CString& finding, platform::RegistryFile& store) {
    const CString aside = asideName(path);
    if (aside.IsEmpty()) {
        fail(path + " " + finding +
             ", and there is no free name to keep it under; settings are "
             "not read or written until it is mended");
        return false;
    }
    if (std::rename(path, aside) != 0) {
        fail(path + " " + finding + ", and it cannot be set aside as " + aside + ": " +
             std::strerror(errno));
        return false;
    }
    report(path + " " + finding + "; set aside as " + aside + ", the store starts empty");
    {
        std::lock_guard<std::mutex> guard(noticeMutex);
        notices.push_back("The settings file\r\n" + path + "\r\n" + finding +
                          ".\r\nIt was set aside as\r\n" + aside +
                          "\r\nand Jukovant uses the default settings in its place. Settings "
                          "changed from now on are saved again.");
    }
    CString error;
    store.parse("", error);
    return true;
}

// loadStore, setting an unusable file aside. The caller holds the exclusive lock.
bool loadOrRepair(const CString& path, platform::RegistryFile& store) {
    CString finding;
    const Load result = loadStore(path, store, finding);
    if (result == Load::kUnusable)
        return setAside(path, finding, store);
    return result == Load::kLoaded;
}

// Reads the store under the shared lock; only a file that must be set aside takes the
// exclusive one (and is looked at again under it: another process may have mended it).
bool readForOpen(const CString& path, platform::RegistryFile& store) {
    std::lock_guard<std::mutex> guard(storeMutex);
    {
        StoreLock lock(path, false);
        CString finding;
        const Load result = loadStore(path, store, finding);
        if (result != Load::kUnusable)
            return result == Load::kLoaded;
    }
    StoreLock lock(path, true);
    if (!lock.mayProceed()) {
        fail("cannot lock " + path + ".lock: " + lock.errorText());
        return false;
    }
    return loadOrRepair(path, store);
}

CString joinKey(const CString& parent, const char* subKey) {
    CString sub = subKey ? subKey : "";
    sub.Trim('\\');
    return sub.IsEmpty() ? parent : parent + "\\" + sub;
}

LONG openKey(HKEY root, const char* subKey, DWORD access, HKEY* result, DWORD* disposition,
             bool mustExist) {
    if (!result)
        return ERROR_INVALID_PARAMETER;
    *result = nullptr;
    if (!root)
        return ERROR_INVALID_HANDLE;
    auto* key = new RegistryKeyHandle;
    key->rootName = root->rootName;
    key->keyPath = joinKey(root->keyPath, subKey);
    key->storePath = platform::registryFilePath();
    key->access = access;
    platform::RegistryFile store;
    if (!readForOpen(key->storePath, store)) {
        delete key;
        return ERROR_INVALID_DATA;
    }
    lastError.Empty();
    const platform::RegistrySection* section = store.section(key->keyPath);
    if (!section && mustExist) {
        delete key;
        return ERROR_FILE_NOT_FOUND;
    }
    if (section)
        key->values = *section;
    key->values.key = key->keyPath;
    if (disposition)
        *disposition = section ? REG_OPENED_EXISTING_KEY : REG_CREATED_NEW_KEY;
    *result = key;
    return ERROR_SUCCESS;
}

bool isOpenedKey(HKEY key) {
    return key && key != &localMachine && key != &currentUser;
}

// Why the store file at path must not be replaced: the user made it read-only (no write
// permission for anyone, which holds also for root, or none for this user). Empty when it may be.
CString readOnlyReason(const CString& path) {
    struct stat st {};
    if (::lstat(path, &st) != 0 || !S_ISREG(st.st_mode))
        return CString();
    const bool noWriteBits = (st.st_mode & 0222) == 0;
    if (!noWriteBits && faccessat(AT_FDCWD, path, W_OK, AT_EACCESS) == 0)
        return CString();
    CString reason;
    reason.Format("the settings file %s is read-only (mode %04o), so it is not changed",
                  path.c_str(), static_cast<unsigned>(st.st_mode & 07777));
    return reason;
}

// Applies change to the key's section in a freshly read store and writes the store back.
template <typename Change>
LONG changeStore(HKEY key, Change change) {
    if (!isOpenedKey(key) || !(key->access & KEY_SET_VALUE)) {
        lastError = "the settings key is not open for writing";
        return ERROR_INVALID_HANDLE;
    }
    std::lock_guard<std::mutex> guard(storeMutex);
    StoreLock lock(key->storePath, true);
    if (!lock.mayProceed()) {
        fail("cannot lock " + key->storePath + ".lock: " + lock.errorText());
        return ERROR_CANTWRITE;
    }
    platform::RegistryFile store;
    if (!loadOrRepair(key->storePath, store))
        return ERROR_CANTWRITE;
    platform::RegistrySection& section = store.sectionFor(key->keyPath);
    const LONG result = change(section);
    if (result != ERROR_SUCCESS) {
        lastError.Empty();
        return result;
    }
    const CString readOnly = readOnlyReason(key->storePath);
    if (!readOnly.IsEmpty()) {
        fail(readOnly);
        return ERROR_CANTWRITE;
    }
    CString error;
    if (!storeWriter.load()(key->storePath, store.serialize(), &error)) {
        fail(error);
        return ERROR_CANTWRITE;
    }
    lastError.Empty();
    key->values = section;
    return ERROR_SUCCESS;
}

}  // namespace

const HKEY HKEY_LOCAL_MACHINE = &localMachine;
const HKEY HKEY_CURRENT_USER = &currentUser;

LONG RegCreateKeyEx(HKEY root, const char* subKey, DWORD, const char*, DWORD, DWORD access, void*,
                    HKEY* result, DWORD* disposition) {
    return openKey(root, subKey, access, result, disposition, false);
}

LONG RegOpenKeyEx(HKEY root, const char* subKey, DWORD, DWORD access, HKEY* result) {
    return openKey(root, subKey, access, result, nullptr, true);
}

LONG RegQueryValueEx(HKEY key, const char* name, DWORD*, DWORD* type, BYTE* data, DWORD* size) {
    if (!isOpenedKey(key))
        return ERROR_INVALID_HANDLE;
    const platform::RegistryValue* value = key->values.find(name ? name : "");
    if (!value)
        return ERROR_FILE_NOT_FOUND;
    if (type)
        *type = value->type;
    const auto needed = static_cast<DWORD>(value->data.size());
    if (!data) {
        if (size)
            *size = needed;
        return ERROR_SUCCESS;
    }
    if (!size)
        return ERROR_INVALID_PARAMETER;
    if (*size < needed) {
        *size = needed;
        return ERROR_MORE_DATA;
    }
    std::memcpy(data, value->data.data(), needed);
    *size = needed;
    return ERROR_SUCCESS;
}

LONG RegSetValueEx(HKEY key, const char* name, DWORD, DWORD type, const BYTE* data, DWORD size) {
    if (!data && size > 0)
        return ERROR_INVALID_PARAMETER;
    const std::string bytes =
        data ? std::string(reinterpret_cast<const char*>(data), size) : std::string();
    return changeStore(key, [&](platform::RegistrySection& section) {
        section.set(name ? name : "", type, bytes);
        return ERROR_SUCCESS;
    });
}

LONG RegDeleteValue(HKEY key, const char* name) {
    return changeStore(key, [&](platform::RegistrySection& section) {
        return section.remove(name ? name : "") ? ERROR_SUCCESS : ERROR_FILE_NOT_FOUND;
    });
}

LONG RegCloseKey(HKEY key) {
    if (!isOpenedKey(key))
        return ERROR_INVALID_HANDLE;
    delete key;
    return ERROR_SUCCESS;
}

CString RegLastErrorText() {
    return lastError;
}

CString RegTakeStoreNotice() {
    std::lock_guard<std::mutex> guard(noticeMutex);
    if (notices.empty())
        return CString();
    CString notice = notices.front();
    notices.pop_front();
    return notice;
}

namespace platform {

RegistryWriter setRegistryWriter(RegistryWriter writer) {
    return storeWriter.exchange(writer ? writer : writeAtomically);
}

}  // namespace platform
