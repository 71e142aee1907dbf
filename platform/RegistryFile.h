// The settings store's file, in the REGEDIT4 text form that users know from Windows:
//
//   REGEDIT4
//
//   [HKEY_LOCAL_MACHINE\Software\Jukovant]
//   "Name"="text"            strings, with \\ and \" (and \r, \n) escaped
//   "Count"=dword:0000002a   32-bit numbers
//   "Blob"=hex:0a,ff         byte blocks; hex(N): keeps values of any other type N
//
// Key and value names match ignoring ASCII case, as the Windows registry does; they keep the
// spelling they were first written with.
#pragma once

#include <string>
#include <string_view>
#include <vector>

#include "platform/CString.h"
#include "platform/WinTypes.h"

namespace platform {

struct RegistryValue {
    CString name;  // empty: the key's default value, written as @
    DWORD type = 0;
    std::string data;
};

struct RegistrySection {
    CString key;  // e.g. HKEY_LOCAL_MACHINE\Software\Jukovant
    std::vector<RegistryValue> values;

    const RegistryValue* find(const char* name) const;
    RegistryValue* find(const char* name);
    void set(const char* name, DWORD type, std::string data);
    bool remove(const char* name);
};

// What reading the store file found.
enum class StoreFileRead {
    kRead,     // a regular file, read whole
    kMissing,  // nothing at the path
    kFolder,   // a folder at the path
    kOther,    // a FIFO, socket or device at the path: never read
    kFailed,   // a regular file that could not be opened or read (error says why)
};

// Reads the store file. It is opened without waiting (a FIFO at its place must not hang the
// program) and read only when it turns out to be a regular file.
StoreFileRead readStoreFile(const char* path, std::string& text, CString& error);

class RegistryFile {
public:
    // Parses the text; FALSE with the reason (naming the line) when it is not a complete
    // REGEDIT4 text. An empty text is an empty store.
    bool parse(std::string_view text, CString& error);
    std::string serialize() const;

    const RegistrySection* section(const char* key) const;
    RegistrySection& sectionFor(const char* key);  // created at the end when missing

private:
    std::vector<RegistrySection> sections_;
};

}  // namespace platform
