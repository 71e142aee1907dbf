#include "config/AutostartEntry.h"

#include <cstdlib>

#include "platform/AtomicFile.h"
#include "platform/CFile.h"
#include "platform/Paths.h"

namespace {

// A value of the desktop entry's string type: a backslash is written doubled.
CString escapeString(const CString& value) {
    CString out;
    for (int i = 0; i < value.GetLength(); ++i) {
        if (value[i] == '\\')
            out += '\\';
        out += value[i];
    }
    return out;
}

// One quoted argument of Exec: inside the quotes '"', '`', '$' and '\' take a backslash, and
// '%' is doubled so that it is not read as a field code; then the string escapes apply.
CString quoteArgument(const CString& argument) {
    CString quoted = "\"";
    for (int i = 0; i < argument.GetLength(); ++i) {
        const char c = argument[i];
        if (c == '"' || c == '`' || c == '$' || c == '\\')
            quoted += '\\';
        if (c == '%')
            quoted += '%';
        quoted += c;
    }
    quoted += '"';
    return escapeString(quoted);
}

bool hasLineBreak(const CString& text) {
    return text.FindOneOf("\r\n") >= 0;
}

}  // namespace

CString AutostartEntry::path() {
    const char* configHome = std::getenv("XDG_CONFIG_HOME");
    if (configHome && configHome[0] == '/')
        return CString(configHome) + "/autostart/jukovant.desktop";
    const char* home = std::getenv("HOME");
    if (home && home[0] == '/')
        return CString(home) + "/.config/autostart/jukovant.desktop";
    return CString();
}

CString AutostartEntry::text(const CString& program, const CString& folder) {
    return "[Desktop Entry]\n"
           "Type=Application\n"
           "Name=Jukovant\n"
           "Comment=Jukovant\n"
           "Exec=" +
           quoteArgument(program) +
           "\n"
           "Path=" +
           escapeString(folder) +
           "\n"
           "Terminal=false\n"
           "X-GNOME-Autostart-enabled=true\n";
}

BOOL AutostartEntry::write(const CString& program, const CString& folder, CString& error) {
    const CString entry = path();
    if (entry.IsEmpty()) {
        error = "no home folder";
        return FALSE;
    }
    // A line break would end the key early and let the rest of the path become a key.
    if (hasLineBreak(program) || hasLineBreak(folder)) {
        error = "the program's path holds a line break";
        return FALSE;
    }
    const CString autostartDir = entry.Left(entry.ReverseFind('/'));
    if (!platform::makeFolders(autostartDir)) {
        error = "cannot create " + autostartDir;
        return FALSE;
    }
    return platform::writeFileAtomically(entry, text(program, folder).str(), &error) ? TRUE : FALSE;
}

BOOL AutostartEntry::remove() {
    const CString entry = path();
    return !entry.IsEmpty() && CFile::Remove(entry);
}
