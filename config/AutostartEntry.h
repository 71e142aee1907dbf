// The desktop's autostart entry that starts the program when the user logs in:
// jukovant.desktop in $XDG_CONFIG_HOME/autostart (an absolute $XDG_CONFIG_HOME), else in
// ~/.config/autostart.
#pragma once

#include "platform/CString.h"
#include "platform/WinTypes.h"

class AutostartEntry {
public:
    // The entry's path; "" when neither $XDG_CONFIG_HOME nor $HOME gives a folder.
    static CString path();
    // The entry's text: the program (quoted for the Exec key) started in folder.
    static CString text(const CString& program, const CString& folder);
    // Writes the entry atomically, creating its folder. FALSE with the reason in error.
    static BOOL write(const CString& program, const CString& folder, CString& error);
    // Deletes the entry; FALSE when there was none or it could not be removed.
    static BOOL remove();
};
