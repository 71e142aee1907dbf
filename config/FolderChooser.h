// The modal folder chooser as the settings pages use it; the dialog that implements it lives
// with the other dialogs. Title, prompt and start folder may be set again between two
// showings of the same chooser.
#pragma once

#include "platform/CString.h"
#include "platform/CStringList.h"
#include "platform/WinTypes.h"

class FolderChooser {
public:
    virtual ~FolderChooser() = default;
    virtual void setStartFolder(const CString& folder) = 0;
    virtual void setShowFiles(BOOL showFiles) = 0;
    virtual void setTitle(const CString& title) = 0;
    virtual void setPrompt(const CString& prompt) = 0;
    // IDOK when the user confirmed a choice.
    virtual int DoModal() = 0;
    // Empties paths and appends the chosen paths in order; empty when nothing was chosen.
    virtual void getSelection(CStringList& paths) = 0;
};
