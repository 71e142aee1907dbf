// The steps of the main window's start-up that are not the window's own layout: the splash
// (shown while the start-up runs, a moment at least), the check that a skin is there, the
// single-instance question, the first start's lead to adding music, and the new-version
// check at the end. User-interface thread.
#pragma once

#include <functional>
#include <memory>

#include "config/JVConfig.h"
#include "controls/window/AppMessages.h"
#include "library/MusicLib.h"
#include "player/startup/AsyncVersionCheck.h"
#include "player/startup/InstanceLock.h"
#include "player/lists/LibraryLists.h"

class CSplashDlg;
class CWnd;

class MainStartup {
public:
    // What the program says when it finds no skin.
    static constexpr const char* kNoSkins =
        "Jukovant is unable to locate it's skins and cannot proceed.\r\nYou may wish to "
        "reinstall Jukovant.";
    // kNoSkins, followed by why the skins that come with the program could not be copied
    // (a full disk says so) when that is why none is there.
    static CString noSkinsText(const CString& copyFailures);
    // Posted to the window when a newer release is published.
    static constexpr UINT kVersionNoticeMessage = WM_APP + 0x60;

    // All outlive the start-up; notices are posted to window and shown through host.
    MainStartup(JVConfig& settings, mdb::MusicLib& library, CWnd& window, LibraryListsHost& host);
    ~MainStartup();

    // Shows the splash (when asked) and checks that a skin is there; false, said in a box,
    // when there is none.
    bool showSplashAndCheckSkin(bool showSplash);
    // Takes the single-instance lock; when another instance holds it the user is asked.
    // 1 to go on, 0 to end.
    int takeInstanceLock(const CString& sessionLockPath, const CString& privateLockPath);
    // Closes the splash: the main window is ready.
    void closeSplash();
    // With no music folders configured the status line tells where music is added; TRUE
    // when it did.
    BOOL leadFirstStart();
    // The new-version check: the due test here, the request on a thread of its own; a newer
    // release posts kVersionNoticeMessage. FALSE when nothing was sent (no host set, not due);
    // the versions are logged either way.
    BOOL startVersionCheck();
    // "GetVersionEx=" and the platform's identifier, whatever the log level. Linux has no such
    // number: the log carries kPlatformIdentifier, the number of the family of current
    // desktop systems in the log's format, so that logs of every build read alike.
    static constexpr int kPlatformIdentifier = 2;
    static void logPlatform();
    // The already-running box was shown.
    bool instanceWarned() const { return instanceWarned_; }

private:
    JVConfig& settings_;
    mdb::MusicLib& library_;
    CWnd& window_;
    LibraryListsHost& host_;
    std::unique_ptr<CSplashDlg> splash_;
    InstanceLock instanceLock_;
    std::unique_ptr<AsyncVersionCheck> versionCheck_;
    bool instanceWarned_ = false;
};
