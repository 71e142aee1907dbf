// The values of the settings store, read and written by name: the one way the program reaches
// the store (the skin definition files, and a test's look at what is stored, use RegistryKey
// itself).
//
// A Settings opens its key when made and closes it when gone, so a caller that reads or writes
// several values in one go keeps one; the static functions open the main key for one value.
// Reads and writes behave as RegistryKey's: a number passes SettingRanges, a missing value or
// one of another type reads as the default, and a write that fails is logged and told through
// SettingsAlert.
//
// Every name asked for is shown to the observer, when one is set, so that a test can tell
// which names the program uses. One object belongs to one thread at a time.
#pragma once

#include "platform/CString.h"
#include "platform/WinTypes.h"
#include "util/RegistryKey.h"

class Settings {
public:
    // The longest text readText gives, in bytes.
    static constexpr int kLongestText = RegistryKey::kMaxCStringLength;

    // The values of kSettingsKey.
    Settings();
    // The values of a sub key of the store, such as a remote receiver's (settings::kIrmanKey).
    explicit Settings(const char* keyPath);
    Settings(const Settings&) = delete;
    Settings& operator=(const Settings&) = delete;
    ~Settings();

    DWORD readNumber(const char* name, DWORD defaultValue);
    // A number read as on (not 0) or off.
    bool readFlag(const char* name, DWORD defaultValue);
    // A stored text of more than longest bytes reads as the default; longest is at most
    // kLongestText.
    CString readText(const char* name, const CString& defaultValue, int longest = kLongestText);
    // Exactly size bytes stored, else size bytes of defaultValue (which may be buffer).
    void readBytes(const char* name, void* buffer, int size, const void* defaultValue);

    // TRUE when the value is in the store.
    BOOL writeNumber(const char* name, DWORD value);
    BOOL writeText(const char* name, const CString& value);
    BOOL writeBytes(const char* name, const void* data, int size);
    // Writes only when the store holds something else, as it is stored (not as a read
    // checks it: a value out of range is replaced).
    void updateNumber(const char* name, DWORD value);
    void updateText(const char* name, const CString& value);
    // A value that is not there is as good as removed.
    void remove(const char* name);
    // Whether the key held the value when this object opened it (or wrote it since). A
    // removal asks the store file itself, under its lock: a caller that clears many names
    // that are seldom there asks this first.
    bool holds(const char* name);

    // One value of kSettingsKey.
    static DWORD number(const char* name, DWORD defaultValue);
    static CString text(const char* name, const CString& defaultValue);
    static BOOL setNumber(const char* name, DWORD value);
    static BOOL setText(const char* name, const CString& value);

    // Called, on the thread that asks, with the key path and the name of every value read,
    // written or removed from now on; null stops it. Returns the observer it replaces. For
    // tests.
    using Observer = void (*)(const char* keyPath, const char* name);
    static Observer observe(Observer observer);

private:
    CString keyPath_;
    RegistryKey key_;

    void asked(const char* name) const;
};
