#include "player/WindowedRun.h"

#include <sys/stat.h>
#include <QApplication>
#include <QElapsedTimer>
#include <clocale>
#include <cstdio>
#include <cstdlib>
#include <memory>

#include "controls/CSplashDlg.h"
#include "controls/QtPrompter.h"
#include "platform/Paths.h"
#include "util/AppMessageBox.h"

namespace {

// The splash stays up at least this long, so a person sees it even when the start is quick.
constexpr int kSplashMinimumMs = 1500;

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

int runWindowed(const std::vector<std::string>& arguments, const CString& dbLocation) {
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
    // Number formatting and libmpv need the C locale for numbers.
    std::setlocale(LC_NUMERIC, "C");
    QtPrompter prompter;
    ScopedPrompter installed(prompter);

    auto splash = std::make_unique<CSplashDlg>(nullptr, RGB(255, 0, 0));
    splash->show();
    QElapsedTimer shown;
    shown.start();
    while (shown.elapsed() < kSplashMinimumMs)
        QApplication::processEvents(QEventLoop::AllEvents, 50);
    splash.reset();

    const CString text = "The main window is not part of this build yet.\r\n\r\nSettings file: " +
                         platform::registryFilePath() + "\r\nData folder: " + dbLocation;
    AppMessageBox("Start-up", text, FALSE, FALSE, 0);
    return 0;
}
