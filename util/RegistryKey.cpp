#include "util/RegistryKey.h"

#include <cstdlib>
#include <cstring>
#include <string>
#include <vector>

#include "platform/AtomicFile.h"
#include "platform/CStringList.h"
#include "util/ConfigFileParser.h"
#include "util/Logger.h"
#include "util/Misc.h"
#include "util/SettingRanges.h"
#include "util/SettingsAlert.h"
#include "util/String.h"

namespace {

// Copies up to size bytes of text into buffer, which text may overlap; the caller sets the
// terminating zero.
void copyText(char* buffer, int size, const char* text) {
    if (!text)
        text = "";
    const size_t length = strnlen(text, static_cast<size_t>(size));
    std::memmove(buffer, text, length);
    if (length < static_cast<size_t>(size))
        buffer[length] = '\0';
}

}  // namespace

RegistryKey::RegistryKey(HKEY root, const char* subKeyName, BOOL fullAccess) : subKey(subKeyName) {
    const DWORD access = fullAccess ? KEY_ALL_ACCESS : (KEY_QUERY_VALUE | KEY_SET_VALUE);
    HKEY opened = nullptr;
    if (RegCreateKeyEx(root, subKeyName, 0, "", 0, access, nullptr, &opened, nullptr) ==
        ERROR_SUCCESS) {
        key = opened;
    } else {
        openFailed = true;
        openError = RegLastErrorText();
    }
    SettingsAlert::showStoreNotices();
}

RegistryKey::RegistryKey(const CString& filePath)
    : map(std::make_unique<CMapStringToString>(10)), path(filePath) {}

RegistryKey::RegistryKey() = default;

RegistryKey::~RegistryKey() {
    closeKey();
}

void RegistryKey::closeKey() {
    if (key)
        RegCloseKey(key);
    key = nullptr;
}

void RegistryKey::setFile(const CString& filePath) {
    closeKey();
    openFailed = false;
    subKey.Empty();
    map = std::make_unique<CMapStringToString>(10);
    path = filePath;
}

void RegistryKey::readString(const char* name, char* buffer, int size, const char* defaultValue) {
    if (!buffer || size <= 0)
        return;
    bool found = false;
    if (key) {
        // Read aside first: defaultValue may point into buffer.
        std::vector<char> value(static_cast<size_t>(size));
        DWORD length = static_cast<DWORD>(size);
        if (queryValue(name, value.data(), length, REG_SZ)) {
            const CString stored(std::string(value.data(), strnlen(value.data(), length)));
            const CString used =
                SettingRanges::checked(name, stored, defaultValue ? defaultValue : "");
            if (used == stored) {
                std::memcpy(buffer, value.data(), length);
                if (length < static_cast<DWORD>(size))
                    buffer[length] = '\0';
                found = true;
            }
        } else {
            refuseUnread(name, REG_SZ, defaultValue ? defaultValue : "");
        }
    } else if (map) {
        if (const CString* text = map->PLookup(name ? name : "")) {
            copyText(buffer, size, *text);
            found = true;
        }
    }
    if (!found)
        copyText(buffer, size, defaultValue);
    buffer[size - 1] = '\0';
}

CString RegistryKey::readCString(const char* name, const CString& defaultValue) {
    char buffer[kMaxCStringLength + 2];
    readString(name, buffer, kMaxCStringLength + 1, defaultValue);
    return buffer;
}

BOOL RegistryKey::writeString(const char* name, const char* value) {
    if (!value)
        value = "";
    if (map) {
        (*map)[name ? name : ""] = value;
        return TRUE;
    }
    return setValue(name, value, static_cast<DWORD>(std::strlen(value) + 1), REG_SZ);
}

DWORD RegistryKey::readDWORD(const char* name, DWORD defaultValue) {
    if (key) {
        DWORD value = 0;
        DWORD size = sizeof value;
        if (queryValue(name, &value, size, REG_DWORD) && size == sizeof value)
            return SettingRanges::checked(name, value, defaultValue);
        refuseUnread(name, REG_DWORD, SettingRanges::shown(name, defaultValue));
        return defaultValue;
    }
    if (!map)
        return defaultValue;
    const CString* text = map->PLookup(name ? name : "");
    if (!text)
        return defaultValue;
    COLORREF colour = 0;
    if (name && std::strstr(name, "Color") && StringToRgb(*text, colour))
        return colour;
    // atol: leading blanks, a sign and digits; strtoll clamps where atol would overflow.
    return static_cast<DWORD>(std::strtoll(*text, nullptr, 10));
}

BOOL RegistryKey::writeDWORD(const char* name, DWORD value) {
    if (map) {
        CString text;
        text.Format("%u", value);
        (*map)[name ? name : ""] = text;
        return TRUE;
    }
    return setValue(name, &value, sizeof value, REG_DWORD);
}

void RegistryKey::readBinary(const char* name, void* buffer, int size, const void* defaultValue) {
    if (!buffer || size <= 0)
        return;
    if (key) {
        std::vector<BYTE> value(static_cast<size_t>(size));
        DWORD length = static_cast<DWORD>(size);
        if (queryValue(name, value.data(), length, REG_BINARY) &&
            length == static_cast<DWORD>(size)) {
            std::memcpy(buffer, value.data(), value.size());
            return;
        }
    }
    if (defaultValue)
        std::memmove(buffer, defaultValue, static_cast<size_t>(size));
}

BOOL RegistryKey::writeBinary(const char* name, const void* data, int size) {
    if (map || size < 0)
        return FALSE;
    return setValue(name, data, static_cast<DWORD>(size), REG_BINARY);
}

void RegistryKey::deleteValue(const char* name) {
    if (key) {
        if (!name || !*name)
            return;
        const LONG result = RegDeleteValue(key, name);
        // A value that is not there is as good as deleted.
        if (result != ERROR_SUCCESS && result != ERROR_FILE_NOT_FOUND)
            SettingsAlert::writeFailed(name, RegLastErrorText());
        SettingsAlert::showStoreNotices();
    } else if (map) {
        map->RemoveKey(name ? name : "");
    }
}

BOOL RegistryKey::holdsValue(const char* name) {
    if (key) {
        DWORD size = 0;
        return RegQueryValueEx(key, name, nullptr, nullptr, nullptr, &size) == ERROR_SUCCESS;
    }
    return map && map->PLookup(name ? name : "") ? TRUE : FALSE;
}

void RegistryKey::refuseUnread(const char* name, DWORD expectedType, const CString& defaultShown) {
    const SettingRanges::Range* range = SettingRanges::find(name);
    if (!range || (range->kind == SettingRanges::Kind::Text) != (expectedType == REG_SZ))
        return;
    DWORD type = REG_NONE;
    DWORD size = 0;
    if (RegQueryValueEx(key, name, nullptr, &type, nullptr, &size) != ERROR_SUCCESS)
        return;
    std::vector<BYTE> data(size + 1, 0);
    if (RegQueryValueEx(key, name, nullptr, &type, data.data(), &size) != ERROR_SUCCESS)
        return;
    CString shown;
    if (type == REG_SZ || type == REG_EXPAND_SZ) {
        shown = SettingRanges::quoted(reinterpret_cast<const char*>(data.data()));
    } else if (type == REG_DWORD && size == sizeof(DWORD)) {
        DWORD value = 0;
        std::memcpy(&value, data.data(), sizeof value);
        shown.Format("%u", value);
    } else {
        shown.Format("<%u bytes>", size);
    }
    SettingRanges::refuseUnread(name, shown, defaultShown);
}

BOOL RegistryKey::queryValue(const char* name, void* data, DWORD& size, DWORD expectedType) {
    if (!key)
        return FALSE;
    DWORD type = REG_NONE;
    if (RegQueryValueEx(key, name, nullptr, &type, static_cast<BYTE*>(data), &size) !=
        ERROR_SUCCESS) {
        return FALSE;
    }
    return type == expectedType;
}

BOOL RegistryKey::setValue(const char* name, const void* data, DWORD size, DWORD type) {
    if (!key) {
        if (openFailed)
            SettingsAlert::writeFailed(name ? name : "", openError);
        return FALSE;
    }
    const bool written =
        RegSetValueEx(key, name, 0, type, static_cast<const BYTE*>(data), size) == ERROR_SUCCESS;
    if (written)
        SettingsAlert::writeWorked();
    else
        SettingsAlert::writeFailed(name ? name : "", RegLastErrorText());
    SettingsAlert::showStoreNotices();
    return written ? TRUE : FALSE;
}

BOOL RegistryKey::readFile() {
    if (path.IsEmpty())
        return FALSE;
    if (!map)
        map = std::make_unique<CMapStringToString>(10);
    kvstack pairs;
    ParseConfigFile(path, pairs);
    // Last pair first, so the first occurrence of a name is stored last and stays.
    while (!pairs.empty()) {
        (*map)[pairs.top().key] = pairs.top().value;
        pairs.pop();
    }
    return TRUE;
}

BOOL RegistryKey::writeFile() {
    if (path.IsEmpty() || !map)
        return FALSE;
    CStringList names;
    CString name;
    CString value;
    for (POSITION pos = map->GetStartPosition(); pos;) {
        map->GetNextAssoc(pos, name, value);
        String::insertSort(names, name);
    }
    std::string text;
    for (POSITION pos = names.GetHeadPosition(); pos;) {
        const CString& entry = names.GetNext(pos);
        const CString* entryValue = map->PLookup(entry);
        if (entry.IsEmpty() || !entryValue || entryValue->IsEmpty())
            continue;
        text += entry.str();
        text += ": ";
        text += entryValue->str();
        text += "\r\n";
    }
    if (text.empty())
        return FALSE;
    CString error;
    if (!platform::writeFileAtomically(path, text, &error)) {
        logger.write("RegistryKey::writeFile:", error);
        SettingsAlert::writeFailed(path, error);
        return FALSE;
    }
    SettingsAlert::writeWorked();
    return TRUE;
}

int RegistryKey::copyFrom(const RegistryKey& other) {
    if (!map || !other.map || &other == this)
        return 1;
    CString name;
    CString value;
    for (POSITION pos = other.map->GetStartPosition(); pos;) {
        other.map->GetNextAssoc(pos, name, value);
        (*map)[name] = value;
    }
    return 1;
}

// Self-check of the file form of the store: values written through one store and read back
// through another.

#include "selfcheck/SelfCheck.h"

namespace {

class RegistryKeyCheck : public SelfCheck {
public:
    using SelfCheck::SelfCheck;
    void body(SelfCheckResult& result) override {
        const CString path = "../testdata/registry.dat";
        RegistryKey a(path);
        a.writeString("key1", "val1");
        a.writeString("key11", "val1.1");
        a.writeString("key12", "val1.2");
        a.writeString("key13", "X val1.3");
        a.writeString("key14", "104");
        static const struct {
            const char* name;
            DWORD value;
        } numbers[] = {{"key2", 100}, {"key9", 900}, {"key8", 800}, {"key7", 700},
                       {"key3", 300}, {"key4", 400}, {"key5", 500}, {"key39", 39}};
        for (const auto& number : numbers) a.writeDWORD(number.name, number.value);
        a.writeString("Colorrgb", "100,100,100");
        BOOL r = a.writeFile();
        SELF_CHECK(result, r == TRUE, "r == TRUE");

        RegistryKey b(path);
        r = b.readFile();
        SELF_CHECK(result, r == TRUE, "r == TRUE");
        char val[100];
        b.readString("key1", val, sizeof val, "default");
        DWORD val2 = b.readDWORD("key2", 999);
        SELF_CHECK(result, std::strcmp(val, "val1") == 0, "val == \"val1\"");
        SELF_CHECK(result, val2 == 100, "val2 == 100");
        const DWORD v = b.readDWORD("key39", 1);
        SELF_CHECK(result, 39 == v, "39 == v");
        b.readString("key11", val, sizeof val, "default");
        SELF_CHECK(result, std::strcmp(val, "val1.1") == 0, "val == \"val1.1\"");
        b.readString("key12", val, sizeof val, "default");
        SELF_CHECK(result, std::strcmp(val, "val1.2") == 0, "val == \"val1.2\"");
        b.readString("key13", val, sizeof val, "default");
        SELF_CHECK(result, std::strcmp(val, "X val1.3") == 0, "val == \"X val1.3\"");
        val2 = b.readDWORD("key14", 999);
        SELF_CHECK(result, val2 == 104, "val2 == 104");
        val2 = b.readDWORD("Colorrgb", 999);
        SELF_CHECK(result, 6579300 == val2, "6579300 == val2");
    }
};

RegistryKeyCheck registryKeyCheck("Registry");

}  // namespace
