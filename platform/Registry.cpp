#include "platform/Registry.h"

#include <unistd.h>

#include <algorithm>
#include <cstring>
#include <mutex>
#include <string>

#include "platform/AtomicFile.h"
#include "platform/CString.h"
#include "platform/FileLock.h"
#include "platform/FileOpen.h"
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

void report(const CString& text) {
    platform::logLine(("registry: " + text).c_str());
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

// Reads the whole store; a missing file is an empty store.
bool loadStore(const CString& path, platform::RegistryFile& store) {
    std::string text;
    CString error;
    if (access(path, F_OK) != 0)
        return store.parse("", error);
    if (!platform::readWholeFile(path, text, &error)) {
        report(error);
        return false;
    }
    if (!store.parse(text, error)) {
        report(path + " is damaged, settings are not read or written until it is mended: " + error);
        return false;
    }
    return true;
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
    bool loaded = false;
    {
        std::lock_guard<std::mutex> guard(storeMutex);
        StoreLock lock(key->storePath, false);
        loaded = loadStore(key->storePath, store);
    }
    if (!loaded) {
        delete key;
        return ERROR_INVALID_DATA;
    }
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

// Applies change to the key's section in a freshly read store and writes the store back.
template <typename Change>
LONG changeStore(HKEY key, Change change) {
    if (!isOpenedKey(key))
        return ERROR_INVALID_HANDLE;
    if (!(key->access & KEY_SET_VALUE))
        return ERROR_INVALID_HANDLE;
    std::lock_guard<std::mutex> guard(storeMutex);
    StoreLock lock(key->storePath, true);
    if (!lock.mayProceed()) {
        report("cannot lock " + key->storePath + ".lock: " + lock.errorText());
        return ERROR_CANTWRITE;
    }
    platform::RegistryFile store;
    if (!loadStore(key->storePath, store))
        return ERROR_CANTWRITE;
    platform::RegistrySection& section = store.sectionFor(key->keyPath);
    const LONG result = change(section);
    if (result != ERROR_SUCCESS)
        return result;
    CString error;
    if (!platform::writeFileAtomically(key->storePath, store.serialize(), &error)) {
        report(error);
        return ERROR_CANTWRITE;
    }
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
