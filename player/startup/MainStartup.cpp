/*
 * Holds the separate steps of the windowed start: splash and skin, the single-instance question,
 * the first-start hint and the version check. The caller runs them and acts on their results:
 * false from the skin step and 0 from the lock step mean that the start should not go on. The
 * splash lives in splash_ from the first step until closeSplash() or a missing skin ends it.
 */
#include "player/startup/MainStartup.h"

#include <QApplication>
#include <QElapsedTimer>
#include <QWindow>

#include "controls/dialogs/CSplashDlg.h"
#include "controls/window/CWnd.h"
#include "player/mainwindow/CPlayerDlg.h"
#include "util/AppMessageBox.h"
#include "util/KVMap.h"
#include "util/Logger.h"

namespace {

constexpr const char* kAlreadyRunning =
    "It looks like Jukovant is already running.\r\nYou should only run one instance at a "
    "time.\r\nContinue at your own risk.\r\n";
// The longest the start-up waits for the display to put the splash on screen.
constexpr int kSplashExposeMs = 500;

}  // namespace

MainStartup::MainStartup(JVConfig& settings, mdb::MusicLib& library, CWnd& window,
                         LibraryListsHost& host)
    : settings_(settings), library_(library), window_(window), host_(host) {}

MainStartup::~MainStartup() = default;

bool MainStartup::showSplashAndCheckSkin(bool showSplash) {
    if (showSplash) {
        splash_ = std::make_unique<CSplashDlg>(nullptr, RGB(255, 0, 0));
        splash_->show();
        // The start-up that follows keeps this thread: the splash is painted once it is on
        // screen, so that it does not stand there empty.
        QElapsedTimer waited;
        waited.start();
        const QWindow* handle = splash_->windowHandle();
        // Events must run here for the display to expose the window. Each round handles them for
        // at most 10 ms, and the loop gives up after kSplashExposeMs, so a display that never
        // exposes the splash delays the start by about half a second.
        while (handle && !handle->isExposed() && waited.elapsed() < kSplashExposeMs)
            QApplication::processEvents(QEventLoop::AllEvents, 10);
        splash_->repaint();
        QApplication::processEvents();
        logger.log("Splash: shown");
    }
    // The fallback skin is tried only when the configured one fails its check; the start ends only
    // when both fail.
    if (!settings_.checkSkin(settings_.getSkinName(), FALSE) && !settings_.useFallbackSkin()) {
        // The splash goes first, so that it does not stand on screen beside the box.
        splash_.reset();
        AppMessageBox("Alert", noSkinsText(settings_.skinCopyFailures()), TRUE, FALSE, 0);
        return false;
    }
    return true;
}

CString MainStartup::noSkinsText(const CString& copyFailures) {
    if (copyFailures.IsEmpty())
        return kNoSkins;
    return CString(kNoSkins) + "\r\n\r\n" + copyFailures;
}

int MainStartup::takeInstanceLock(const CString& sessionLockPath, const CString& privateLockPath) {
    CString log;
    const bool alone = instanceLock_.acquire(sessionLockPath, privateLockPath, log);
    // Written even when the lock was taken: the text then tells why the first file could not be
    // used.
    if (!log.IsEmpty())
        logger.write(log);
    if (alone)
        return 1;
    // Stays set when the user chooses to continue, so it records that the question was asked, not
    // how it was answered.
    instanceWarned_ = true;
    const int answer = AppMessageBox("Jukovant", kAlreadyRunning, TRUE, TRUE, 0);
    logger.write(answer == 1 ? "user continued" : "user aborted");
    return answer == 1 ? 1 : 0;
}

void MainStartup::closeSplash() {
    // May be called again, or when no splash was shown; only a real closing is logged.
    if (!splash_)
        return;
    splash_.reset();
    logger.log("Splash: closed");
}

void MainStartup::logPlatform() {
    logger.write("GetVersionEx=" + CString(std::to_string(kPlatformIdentifier)));
}

BOOL MainStartup::leadFirstStart() {
    CStringArray folders, exclusions;
    settings_.getFolders(folders, exclusions, library_.getDbLocation());
    // A library that holds songs has music, listed folders or not.
    if (folders.GetSize() > 0 || library_.library().songCount > 0)
        return FALSE;
    host_.setStatus(CPlayerDlg::kFirstStartLead);
    return TRUE;
}

BOOL MainStartup::startVersionCheck() {
    const CString host = VersionCheck::configuredHost();
    // The settings are read here, on the user-interface thread; the request's thread only
    // copies the two values it sends.
    KVMap dump;
    settings_.getSettings(dump);
    const CString remoteType = dump.get("RemoteType");
    const CString skin = dump.get("Skin");
    auto check = std::make_unique<VersionCheck>(
        [remoteType, skin](KVMap& out) {
            out.set("RemoteType", remoteType);
            out.set("Skin", skin);
        },
        host);
    // Replacing an earlier check destroys it, which waits for its thread.
    versionCheck_ = std::make_unique<AsyncVersionCheck>();
    // The result arrives on the request's thread, so the lambda takes only the window's id and
    // posts a message to it, without touching window_ or this object. Nothing is posted when there
    // is no newer version.
    const WindowId target = window_.windowId();
    return versionCheck_->start(std::move(check), [target](BOOL newer) {
        if (newer)
            postAppMessage(target, kVersionNoticeMessage);
    });
}
