// The memory and time a skin of very large bitmaps costs the main window at a text size picked
// by hand: starts the window with the skin SKIN_NAME of SKINS_FOLDER at TEXT_SCALE percent
// (offscreen unless DISPLAY is set) and prints the time to the painted window and the peak
// resident memory of the start; then changes the text size twice (to 150 % and back) and
// prints the resident memory and its peak over the changes, which show whether copies drawn
// at an earlier size are kept. run.sh makes such a skin.
//
//   skin-memory-bench SKINS_FOLDER SKIN_NAME TEXT_SCALE WORK_FOLDER
#include <QApplication>
#include <chrono>
#include <clocale>
#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <string>

#include "config/CConfigDisplay.h"
#include "player/CPlayerDlg.h"
#include "util/AppMessageBox.h"
#include "util/RegistryKey.h"
#include "util/ScriptedPrompter.h"
#include "util/SettingsNames.h"

namespace {

using Clock = std::chrono::steady_clock;

double msSince(Clock::time_point start) {
    return std::chrono::duration<double, std::milli>(Clock::now() - start).count();
}

// A field of /proc/self/status in kB: VmRSS now, VmHWM the peak since the start or the last
// resetPeak().
long statusKb(const char* field) {
    std::ifstream status("/proc/self/status");
    std::string line;
    const std::string prefix = std::string(field) + ":";
    while (std::getline(status, line))
        if (line.rfind(prefix, 0) == 0)
            return std::atol(line.c_str() + prefix.size());
    return 0;
}

// Starts VmHWM again from the memory resident now (Linux 4.0 and later).
void resetPeak() {
    std::ofstream("/proc/self/clear_refs") << "5";
}

void settle() {
    for (int i = 0; i < 20; i++) QApplication::processEvents();
}

double mib(long kb) {
    return kb / 1024.0;
}

}  // namespace

int main(int argc, char** argv) {
    if (argc < 5) {
        std::fprintf(stderr, "usage: skin-memory-bench SKINS_FOLDER SKIN_NAME TEXT_SCALE WORK\n");
        return 2;
    }
    const std::string work = argv[4];
    setenv("JUKOVANT_CONFIG_DIR", (work + "/config").c_str(), 1);
    setenv("XDG_DATA_HOME", (work + "/data").c_str(), 1);
    if (!std::getenv("DISPLAY"))
        setenv("QT_QPA_PLATFORM", "offscreen", 0);
    const int textScale = std::atoi(argv[3]);
    {
        RegistryKey settings(HKEY_LOCAL_MACHINE, settings::kSettingsKey, TRUE);
        settings.writeString(settings::kSkinsDir, argv[1]);
        settings.writeString(settings::kSkinName, argv[2]);
        settings.writeDWORD(CConfigDisplay::kTextScaleKey, static_cast<DWORD>(textScale));
    }

    QApplication app(argc, argv);
    std::setlocale(LC_NUMERIC, "C");
    ScriptedPrompter prompter({}, 1);
    ScopedPrompter installed(prompter);
    CPlayerDlg::Options options;
    options.showSplash = false;
    options.playStartupSound = false;
    options.sessionLockPath = (work + "/machine.lock").c_str();
    options.privateLockPath = (work + "/user.lock").c_str();

    const long before = statusKb("VmRSS");
    resetPeak();
    Clock::time_point start = Clock::now();
    CPlayerDlg window(options);
    if (window.OnInitDialog() >= 0)
        return 1;
    window.show();
    settle();
    window.repaint();
    const double painted = msSince(start);
    std::printf("skin %s at %d %% (scale %.2f)\n", window.settings().getSkinName().c_str(),
                textScale, window.tvScale());
    std::printf("start to painted window   %8.1f ms\n", painted);
    std::printf("peak resident memory      %8.1f MiB (%.1f MiB before the window)\n",
                mib(statusKb("VmHWM")), mib(before));
    std::printf("resident with the window  %8.1f MiB\n", mib(statusKb("VmRSS")));

    resetPeak();
    start = Clock::now();
    for (int scale : {150, textScale}) {
        window.settings().displayPage()->m_textScale = scale;
        window.resetControls();
        settle();
        window.repaint();
    }
    std::printf("two text size changes     %8.1f ms (scale %.2f)\n", msSince(start),
                window.tvScale());
    std::printf("peak over the changes     %8.1f MiB\n", mib(statusKb("VmHWM")));
    std::printf("resident after them       %8.1f MiB\n", mib(statusKb("VmRSS")));
    return 0;
}
