#include "player/startup/WindowedRun.h"

#include <sys/stat.h>
#include <QApplication>
#include <QSessionManager>
#include <QThreadPool>
#include <clocale>
#include <cstdio>
#include <cstdlib>
#include <memory>

#include "controls/dialogs/CProgressDlg.h"
#include "controls/window/QtPrompter.h"
#include "platform/MpvEngine.h"
#include "player/mainwindow/CPlayerDlg.h"
#include "player/startup/InstanceLock.h"
#include "player/desktop/MprisArtCache.h"
#include "player/desktop/MprisService.h"
#include "player/desktop/ScreenSaver.h"
#include "player/desktop/ScreenSaverInhibitor.h"
#include "player/startup/SignalQuit.h"
#include "player/startup/TestControl.h"
#include "player/desktop/WindowMprisPort.h"
#include "util/AppMessageBox.h"
#include "util/Logger.h"
#include "util/Settings.h"
#include "util/SettingsAlert.h"
#include "util/SettingsNames.h"

namespace {

// How long a thread of Qt's pool may wait idle before it ends.
constexpr int kPoolThreadIdleMs = 1000;

CString environment(const char* name) {
    const char* value = std::getenv(name);
    return value ? value : "";
}

}  // namespace

bool displayAvailable() {
    if (!environment("QT_QPA_PLATFORM").IsEmpty() || !environment("WAYLAND_DISPLAY").IsEmpty())
        return true;
    const CString display = environment("DISPLAY");
    if (display.IsEmpty())
        return false;
    if (display[0] != ':')
        return true;  // a display on another host: only connecting can tell
    // ":N" or ":N.S" is the local server N, listening on its socket.
    CString number = display.Mid(1);
    const int dot = number.Find('.');
    if (dot >= 0)
        number = number.Left(dot);
    struct stat st {};
    return stat("/tmp/.X11-unix/X" + number, &st) == 0;
}

int runWindowed(const std::vector<std::string>& arguments, std::function<void()> startOver,
                const std::function<void()>& applicationMade) {
    if (!displayAvailable()) {
        std::fprintf(stderr,
                     "jukovant: there is no display to show the window on (DISPLAY is not set or "
                     "its server is not running).\n"
                     "\"jukovant rebuild\" rebuilds the music library without a window.\n");
        return 1;
    }
    // Qt keeps argc and argv for the application's life and may take its own options out.
    std::vector<std::string> storage = arguments;
    std::vector<char*> argv;
    for (std::string& argument : storage) argv.push_back(argument.data());
    argv.push_back(nullptr);
    int argc = static_cast<int>(storage.size());
    QApplication app(argc, argv.data());
    if (applicationMade)
        applicationMade();
    // Qt converts and scales the skin's large pictures on its pool's threads. Kept idle for
    // Qt's 30 s each, the start's eight held their stacks and allocator pages until then.
    QThreadPool::globalInstance()->setExpiryTimeout(kPoolThreadIdleMs);
    // Number formatting and libmpv need the C locale for numbers.
    std::setlocale(LC_NUMERIC, "C");
    QtPrompter prompter;
    ScopedPrompter installed(prompter);
    // A settings file set aside while the program started is told now that boxes can show.
    SettingsAlert::showStoreNotices();
    std::string controlError;
    const std::unique_ptr<TestControl> testControl = TestControl::fromEnvironment(controlError);
    if (!controlError.empty()) {
        std::fprintf(stderr, "jukovant: %s\n", controlError.c_str());
        return 1;
    }
    // The checks find their lines by counting from a mark: a log cut in half under them (it
    // is cut once it passes 1 MB) would hide what came after the mark.
    if (testControl)
        logger.trim = 0;

    const CString audioOutput =
        Settings::text(settings::kAudioOutput, settings::kAudioOutputDefault);
    XdgScreenSaver screenSaver;
    CPlayerDlg::Options options;
    options.engine = [audioOutput]() -> std::unique_ptr<PlaybackEngine> {
        std::vector<MpvEngine::Option> engineOptions;
        if (!audioOutput.IsEmpty())
            engineOptions.emplace_back("ao", audioOutput);
        return std::make_unique<MpvEngine>(engineOptions);
    };
    options.screenSaver = &screenSaver;
    ScreenSaverInhibitor inhibitor(std::make_unique<SessionBusInhibitService>());
    options.inhibitor = &inhibitor;
    options.sessionLockPath = InstanceLock::sessionLockPath();
    options.privateLockPath = InstanceLock::privateLockPath();
    options.progressDialogs = CProgressDlg::factory();
    options.startOver = std::move(startOver);

    auto window = std::make_unique<CPlayerDlg>(std::move(options));
    const int status = window->OnInitDialog();
    if (status >= 0)
        return status;
    // The desktop's media controls drive the window from the session bus (MPRIS); made after
    // the window, they go before it.
    WindowMprisPort mprisPort(*window, MprisArtCache::defaultFolder());
    MprisService mpris(mprisPort);
    mpris.start();
    // The end of the session, or a signal that asks the run to end, stores the evening as the
    // window's own close does; a signal ends the run as a desktop's Quit does.
    QObject::connect(&app, &QGuiApplication::commitDataRequest, window.get(),
                     [&window](QSessionManager&) { window->storeSession(); });
    SignalQuit signalQuit([&mprisPort] { mprisPort.quit(); });
    if (std::string error; !signalQuit.start(error))
        logger.write("Quit signals:", error.c_str());
    window->DoModal();
    return 0;
}
