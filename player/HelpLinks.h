// What the main window opens outside itself: the user guide (the help's start page) and the
// product's web address behind the logo. Both go to the desktop's viewer, or to the opener a
// test sets. User-interface thread.
#pragma once

#include <QUrl>
#include <functional>

#include "platform/CString.h"
#include "player/LibraryLists.h"

class HelpLinks {
public:
    using Opener = std::function<bool(const QUrl&)>;

    // host shows the missing help file's message; it outlives this object.
    explicit HelpLinks(LibraryListsHost& host) : host_(host) {}

    void setOpener(Opener opener) { open_ = std::move(opener); }
    // Opens the user guide; 0 when the file is missing (said on the status line) or no viewer
    // took it, both logged.
    int openUserGuide();
    // Opens the web address; a failure is logged.
    void openWebAddress();
    // The web address as the settings give it, the About box's by default.
    static CString webAddress();

private:
    bool open(const QUrl& url);

    LibraryListsHost& host_;
    Opener open_;
};
