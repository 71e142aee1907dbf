#include "util/Settings.h"

#include <algorithm>
#include <atomic>
#include <string>
#include <vector>

#include "util/SettingsNames.h"

namespace {

std::atomic<Settings::Observer> observer{nullptr};

}  // namespace

Settings::Settings() : Settings(kSettingsKey) {}

Settings::Settings(const char* keyPath)
    : keyPath_(keyPath), key_(HKEY_LOCAL_MACHINE, keyPath, FALSE) {}

Settings::~Settings() = default;

void Settings::asked(const char* name) const {
    if (const Observer told = observer.load())
        told(keyPath_, name ? name : "");
}

DWORD Settings::readNumber(const char* name, DWORD defaultValue) {
    asked(name);
    return key_.readDWORD(name, defaultValue);
}

bool Settings::readFlag(const char* name, DWORD defaultValue) {
    return readNumber(name, defaultValue) != 0;
}

CString Settings::readText(const char* name, const CString& defaultValue, int longest) {
    asked(name);
    longest = std::clamp(longest, 0, kLongestText);
    std::vector<char> buffer(static_cast<size_t>(longest) + 2);
    key_.readString(name, buffer.data(), longest + 1, defaultValue);
    return CString(buffer.data());
}

void Settings::readBytes(const char* name, void* buffer, int size, const void* defaultValue) {
    asked(name);
    key_.readBinary(name, buffer, size, defaultValue);
}

BOOL Settings::writeNumber(const char* name, DWORD value) {
    asked(name);
    return key_.writeDWORD(name, value);
}

BOOL Settings::writeText(const char* name, const CString& value) {
    asked(name);
    return key_.writeString(name, value);
}

BOOL Settings::writeBytes(const char* name, const void* data, int size) {
    asked(name);
    return key_.writeBinary(name, data, size);
}

void Settings::updateNumber(const char* name, DWORD value) {
    asked(name);
    DWORD stored = 0;
    DWORD size = sizeof stored;
    if (key_.queryValue(name, &stored, size, REG_DWORD) && size == sizeof stored && stored == value)
        return;
    key_.writeDWORD(name, value);
}

void Settings::updateText(const char* name, const CString& value) {
    asked(name);
    // The stored text with its zero byte, compared byte for byte.
    const std::string wanted(value.c_str(), value.str().size() + 1);
    std::string stored(wanted.size(), '\0');
    DWORD size = static_cast<DWORD>(stored.size());
    if (key_.queryValue(name, stored.data(), size, REG_SZ) && size == wanted.size() &&
        stored == wanted)
        return;
    key_.writeString(name, value);
}

void Settings::remove(const char* name) {
    asked(name);
    key_.deleteValue(name);
}

bool Settings::holds(const char* name) {
    asked(name);
    return key_.holdsValue(name) != FALSE;
}

DWORD Settings::number(const char* name, DWORD defaultValue) {
    return Settings().readNumber(name, defaultValue);
}

CString Settings::text(const char* name, const CString& defaultValue) {
    return Settings().readText(name, defaultValue);
}

BOOL Settings::setNumber(const char* name, DWORD value) {
    return Settings().writeNumber(name, value);
}

BOOL Settings::setText(const char* name, const CString& value) {
    return Settings().writeText(name, value);
}

Settings::Observer Settings::observe(Observer next) {
    return observer.exchange(next);
}
