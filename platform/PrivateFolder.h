// A folder for the user's own small files (the single-instance lock) that no other user can
// plant a file or a link in.
#pragma once

#include "platform/CString.h"

namespace platform {

// Creates path with mode 0700 when it is missing (its missing parents as makeFolders makes
// them), then checks that it is the caller's own: a real folder, not a symbolic link, owned
// by the effective user, that neither its group nor others may write to. An existing folder
// is checked as it is and never changed. False with the reason in error.
bool makePrivateFolder(const CString& path, CString& error);

}  // namespace platform
