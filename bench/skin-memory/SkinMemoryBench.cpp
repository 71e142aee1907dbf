// The memory and time a skin of very large bitmaps costs the main window at a text size picked
// by hand: starts the window with the skin SKIN_NAME of SKINS_FOLDER at TEXT_SCALE percent
// (offscreen unless DISPLAY is set) and prints the time to the painted window and the peak
// resident memory of the start; the log, WORK_FOLDER/Jukovant.log, says what the skin did not
// draw as asked. Then resizes the window at three other text sizes, as maximizing at the
// automatic size does, and prints the resident memory and its peak over the resizes: they show
// whether the copies drawn at an earlier size are kept. run.sh makes such a skin.
//
//   skin-memory-bench SKINS_FOLDER SKIN_NAME TEXT_SCALE WORK_FOLDER
#include <QApplication>
#include <chrono>
#include <clocale>
#include <cstdio>
#include <cstdlib>
#include <ctime>
#include <fstream>
#include <string>

#include "bench/support/BenchWindow.h"
#include "config/CConfigDisplay.h"
#include "player/mainwindow/CPlayerDlg.h"
#include "util/AppMessageBox.h"
#include "util/Logger.h"
#include "util/ScriptedPrompter.h"
#include "util/Settings.h"
#include "util/SettingsNames.h"

namespace {

using Clock = std::chrono::steady_clock;

double msSince(Clock::time_point start) {
    return std::chrono::duration<double, std::milli>(Clock::now() - start).count();
}

// The process's CPU time: on a busy machine the figure to compare.
double cpuMs() {
    timespec t{};
    clock_gettime(CLOCK_PROCESS_CPUTIME_ID, &t);
    return t.tv_sec * 1e3 + t.tv_nsec / 1e6;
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
    // Each figure as soon as it is known: a run may end for want of memory.
    std::setvbuf(stdout, nullptr, _IOLBF, 0);
    const std::string work = argv[4];
    setenv("JUKOVANT_CONFIG_DIR", (work + "/config").c_str(), 1);
    setenv("XDG_DATA_HOME", (work + "/data").c_str(), 1);
    if (!std::getenv("DISPLAY"))
        setenv("QT_QPA_PLATFORM", "offscreen", 0);
    const int textScale = std::atoi(argv[3]);
    {
        Settings stored;
        stored.writeText(settings::kSkinsDir, argv[1]);
        stored.writeText(settings::kSkinName, argv[2]);
        stored.writeNumber(settings::kTextScale, static_cast<DWORD>(textScale));
    }

    logger.open((work + "/Jukovant.log").c_str(), 1);
    QApplication app(argc, argv);
    std::setlocale(LC_NUMERIC, "C");
    ScriptedPrompter prompter({}, 1);
    ScopedPrompter installed(prompter);
    const CPlayerDlg::Options options = benchWindowOptions(work);

    const long before = statusKb("VmRSS");
    resetPeak();
    Clock::time_point start = Clock::now();
    double cpuStart = cpuMs();
    CPlayerDlg window(options);
    if (window.OnInitDialog() >= 0)
        return 1;
    window.show();
    settle();
    window.repaint();
    std::printf("skin %s at %d %% (scale %.2f)\n", window.settings().getSkinName().c_str(),
                textScale, window.tvScale());
    std::printf("start to painted window   %8.1f ms (%.1f ms of CPU)\n", msSince(start),
                cpuMs() - cpuStart);
    std::printf("peak resident memory      %8.1f MiB (%.1f MiB before the window)\n",
                mib(statusKb("VmHWM")), mib(before));
    std::printf("resident with the window  %8.1f MiB\n", mib(statusKb("VmRSS")));

    // A resize lays the window out again at the scale its settings want; the skin is not read
    // again, only drawn at the new scale.
    resetPeak();
    start = Clock::now();
    cpuStart = cpuMs();
    int grow = 1;
    for (int scale : {150, 175, textScale}) {
        window.settings().displayPage()->m_textScale = scale;
        window.resize(window.width() + grow, window.height());
        grow = -grow;
        settle();
        window.repaint();
    }
    std::printf("resizes at 150, 175, %d %% %8.1f ms (%.1f ms of CPU; scale %.2f)\n", textScale,
                msSince(start), cpuMs() - cpuStart, window.tvScale());
    std::printf("peak over the resizes     %8.1f MiB\n", mib(statusKb("VmHWM")));
    std::printf("resident after them       %8.1f MiB\n", mib(statusKb("VmRSS")));
    return 0;
}
