// The program's one way into the settings store and the skin definition files.
//
// A RegistryKey is in registry mode while it holds an open key of the settings store, in
// file mode while it holds a map bound to a key/value text file, and in neither when its key
// could not be opened: then every read gives the caller's default and every write does
// nothing. Reads never fail: a missing value, a value of another type and (for strings and
// byte blocks) a value that does not fit the caller's buffer all read as the default.
//
// Text in file mode is the key/value form read by ParseConfigFile: one "name: value" a line.
//
// In registry mode every read of a name that keeps a number passes SettingRanges: a value out
// of its range, or stored with another type, reads as the default and is logged once a run.
//
// A write that fails in registry mode (also one to a key that could not be opened) and a
// writeFile that cannot replace its file are logged and told through SettingsAlert; so is
// what the store did with a settings file it had to set aside.
// Not thread-safe; one object belongs to one thread at a time.
#pragma once

#include <memory>

#include "platform/CMapString.h"
#include "platform/CString.h"
#include "platform/Registry.h"
#include "platform/WinTypes.h"
#include "util/KVPair.h"

class RegistryKey {
public:
    // The largest text readCString returns, in bytes.
    static constexpr int kMaxCStringLength = 998;

    // Registry mode on root\subKey, creating the key when it is missing; all access when
    // fullAccess is TRUE, else query and set access only.
    RegistryKey(HKEY root, const char* subKey, BOOL fullAccess);
    // File mode with an empty map; nothing is read until readFile().
    explicit RegistryKey(const CString& path);
    // Neither mode until setFile().
    RegistryKey();
    RegistryKey(const RegistryKey&) = delete;
    RegistryKey& operator=(const RegistryKey&) = delete;
    // Closes the key; never writes the file.
    ~RegistryKey();

    // Switches to file mode on path with a new empty map, closing any key.
    void setFile(const CString& path);

    bool isRegistryMode() const { return key != nullptr; }
    bool isFileMode() const { return map != nullptr; }

    // Copies the text, or defaultValue, into buffer; buffer[size - 1] is always 0, so at most
    // size - 1 characters arrive. In registry mode a REG_SZ value of more than size bytes
    // (its zero included) reads as the default. defaultValue may point into buffer.
    void readString(const char* name, char* buffer, int size, const char* defaultValue);
    // At most kMaxCStringLength characters: a longer registry value reads as the default, a
    // longer file-mode text is cut.
    CString readCString(const char* name, const CString& defaultValue);
    // TRUE when the value is in the store (registry mode) or the map (file mode).
    BOOL writeString(const char* name, const char* value);

    // File mode: a name containing "Color" whose text is a colour triple ("10,20,30") reads
    // as that COLORREF; any other text as its leading decimal number (0 when it has none).
    DWORD readDWORD(const char* name, DWORD defaultValue);
    BOOL writeDWORD(const char* name, DWORD value);

    // Registry mode only: a REG_BINARY value of exactly size bytes, else size bytes of
    // defaultValue (which may be buffer itself). File mode always gives the default.
    void readBinary(const char* name, void* buffer, int size, const void* defaultValue);
    BOOL writeBinary(const char* name, const void* data, int size);

    void deleteValue(const char* name);
    // TRUE when the key, as opened (or the bound map), holds a value by that name.
    BOOL holdsValue(const char* name);
    // Registry mode only: TRUE when the value exists, fits size (which receives the stored
    // size) and has the expected type.
    BOOL queryValue(const char* name, void* data, DWORD& size, DWORD expectedType);
    BOOL setValue(const char* name, const void* data, DWORD size, DWORD type);

    // Adds the pairs of the bound file to the map, the first occurrence of a name winning.
    // TRUE whenever a path is set, also when the file is missing or holds no pairs.
    BOOL readFile();
    // Replaces the bound file, atomically, with one "name: value\r\n" line per entry whose
    // name and value are both non-empty, names in case-insensitive order. FALSE, with the
    // file unchanged, when no path is set, no entry qualifies or the file cannot be written.
    BOOL writeFile();
    // Lays every entry of other's map over this map (other wins for equal names). Returns 1.
    int copyFrom(const RegistryKey& other);

private:
    std::unique_ptr<CMapStringToString> map;
    HKEY key = nullptr;
    CString path;
    CString subKey;
    // Registry mode was asked for and the key could not be opened: why.
    bool openFailed = false;
    CString openError;

    void closeKey();
    // Logs a value stored under a name of SettingRanges that a read of expectedType could not
    // take: one of another type, or a text too long for the reader's buffer.
    void refuseUnread(const char* name, DWORD expectedType, const CString& defaultShown);
};
