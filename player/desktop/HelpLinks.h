// What the main window opens outside itself: the user guide (the help's start page) and the
// product's web address behind the logo. Both go to the desktop's viewer through `xdg-open`,
// or to the opener a test sets. A guide that no program could show is said in a box with its
// path, so that the user can open it by hand. User-interface thread.
#pragma once

#include <QUrl>
#include <functional>

#include "platform/CString.h"
#include "player/lists/LibraryLists.h"

class HelpLinks {
public:
    // Hands url to a viewer and tells done, now or later, whether one took it.
    using Done = std::function<void(bool opened)>;
    using Opener = std::function<void(const QUrl& url, Done done)>;

    // host shows the missing help file's message; it outlives this object.
    explicit HelpLinks(LibraryListsHost& host) : host_(host) {}

    void setOpener(Opener opener) { open_ = std::move(opener); }
    // Opens the user guide; 0 when the file is missing (said on the status line, logged),
    // else 1. When no viewer takes it, a box says so and where the guide is.
    int openUserGuide();
    // Opens the web address; a failure is logged.
    void openWebAddress();
    // The web address as the settings give it, the About box's by default.
    static CString webAddress();
    // The desktop's way: `xdg-open` in a process of its own; done learns how it ended (a
    // viewer that stays open keeps it running, and done waits for that).
    static void openOnDesktop(const QUrl& url, Done done);

private:
    void open(const QUrl& url, Done done);

    LibraryListsHost& host_;
    Opener open_;
};
