// The registry calls the settings code makes, over the per-user store file (RegistryFile).
// A key's values are read when the key is opened. Each change re-reads the file under an
// exclusive lock on "<file>.lock", applies itself and replaces the file atomically, so two
// processes never lose each other's values and a crash never leaves a cut file.
// A store file that is damaged (not REGEDIT4 text), or a folder, FIFO or device at its place,
// is set aside as "<file>.damaged" (".damaged.2" and on when that name is taken) and the
// store goes on empty, so that later writes work; RegTakeStoreNotice then tells what was
// done. A store file that cannot be opened or read for another reason (permissions, I/O)
// makes the call fail, with the reason in RegLastErrorText() and the log, and is never
// overwritten.
#pragma once

#include <string_view>

#include "platform/CString.h"
#include "platform/WinTypes.h"

struct RegistryKeyHandle;
using HKEY = RegistryKeyHandle*;

extern const HKEY HKEY_LOCAL_MACHINE;
extern const HKEY HKEY_CURRENT_USER;

constexpr LONG ERROR_SUCCESS = 0;
constexpr LONG ERROR_FILE_NOT_FOUND = 2;
constexpr LONG ERROR_INVALID_HANDLE = 6;
constexpr LONG ERROR_INVALID_DATA = 13;
constexpr LONG ERROR_INVALID_PARAMETER = 87;
constexpr LONG ERROR_MORE_DATA = 234;
constexpr LONG ERROR_CANTWRITE = 1013;

constexpr DWORD REG_NONE = 0;
constexpr DWORD REG_SZ = 1;
constexpr DWORD REG_EXPAND_SZ = 2;
constexpr DWORD REG_BINARY = 3;
constexpr DWORD REG_DWORD = 4;

constexpr DWORD KEY_QUERY_VALUE = 0x0001;
constexpr DWORD KEY_SET_VALUE = 0x0002;
constexpr DWORD KEY_ALL_ACCESS = 0xF003F;

constexpr DWORD REG_OPTION_NON_VOLATILE = 0;
constexpr DWORD REG_CREATED_NEW_KEY = 1;
constexpr DWORD REG_OPENED_EXISTING_KEY = 2;

// Opens root\subKey (subKey uses '\' between its parts), creating it in the store on its
// first write. disposition, when given, tells whether the key already held values.
LONG RegCreateKeyEx(HKEY root, const char* subKey, DWORD reserved, const char* keyClass,
                    DWORD options, DWORD access, void* security, HKEY* result, DWORD* disposition);
// Like RegCreateKeyEx, but fails with ERROR_FILE_NOT_FOUND when the key has no section yet.
LONG RegOpenKeyEx(HKEY root, const char* subKey, DWORD options, DWORD access, HKEY* result);

// With data null, size receives the value's byte size. A buffer smaller than the value gives
// ERROR_MORE_DATA (size then holds the needed size). REG_SZ data includes its zero byte.
LONG RegQueryValueEx(HKEY key, const char* name, DWORD* reserved, DWORD* type, BYTE* data,
                     DWORD* size);
LONG RegSetValueEx(HKEY key, const char* name, DWORD reserved, DWORD type, const BYTE* data,
                   DWORD size);
LONG RegDeleteValue(HKEY key, const char* name);
LONG RegCloseKey(HKEY key);

// Why the latest call of this thread that failed to open a key or change the store failed:
// the system's text, naming the file. "" after such a call that succeeded.
CString RegLastErrorText();

// Each time the store set an unusable store file aside, a message for the user says what was
// found at the file's place and what was done. Takes the oldest such message not taken yet;
// "" when there is none. Any thread.
CString RegTakeStoreNotice();

namespace platform {

// Writes the whole store text to path; FALSE with the reason in error.
using RegistryWriter = bool (*)(const char* path, std::string_view bytes, CString* error);
// Installs how the store file is written (null: writeFileAtomically) and returns the writer
// installed before. Tests make writes fail through it, as a full disk would.
RegistryWriter setRegistryWriter(RegistryWriter writer);

}  // namespace platform
