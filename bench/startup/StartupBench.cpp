// Exec to the main window shown and painted, and the resident memory a few seconds after the
// start, of a program on the X display in DISPLAY (an Xvfb server of the run script's own,
// with a black root window and no window manager). "Shown" is the map of the program's first
// top-level window that is not the 500 x 250 splash: the X server reports it as it happens.
// "Painted" is the first time the window's contents read back from the server are not all
// black along the lines across and down its middle: the window has no background of its own,
// so until the program draws it shows the root's black. They are read every millisecond or
// so, which is the figure's precision.
//
//   startup-bench library SONGS                      makes the generated library in the data
//                                                    folder that the environment names
//   startup-bench time RUNS MEMORY_MS -- PROGRAM ARGS...
//                                                    RUNS starts; each is stopped MEMORY_MS
//                                                    after its exec, when its memory is read
#include <poll.h>
#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>
#include <xcb/xcb.h>

#include <fcntl.h>
#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <fstream>
#include <memory>
#include <string>
#include <thread>
#include <vector>

#include "bench/support/GeneratedLibrary.h"

namespace {

using Clock = std::chrono::steady_clock;

double msBetween(Clock::time_point from, Clock::time_point to) {
    return std::chrono::duration<double, std::milli>(to - from).count();
}

long residentKb(pid_t pid) {
    std::ifstream status("/proc/" + std::to_string(pid) + "/status");
    std::string line;
    while (std::getline(status, line))
        if (line.rfind("VmRSS:", 0) == 0)
            return std::atol(line.c_str() + 6);
    return 0;
}

pid_t launch(char** argv) {
    const pid_t pid = fork();
    if (pid == 0) {
        const int null = open("/dev/null", O_WRONLY);
        dup2(null, 1);
        dup2(null, 2);
        execvp(argv[0], argv);
        _exit(127);
    }
    return pid;
}

struct Display {
    xcb_connection_t* connection = nullptr;
    ~Display() {
        if (connection)
            xcb_disconnect(connection);
    }
};

// Waits for the map of a top-level window that is not the splash; false after the limit.
bool waitForMainWindow(xcb_connection_t* c, Clock::time_point limit, Clock::time_point& shown,
                       xcb_window_t& window) {
    const int fd = xcb_get_file_descriptor(c);
    while (Clock::now() < limit) {
        pollfd wait{fd, POLLIN, 0};
        poll(&wait, 1, 100);
        while (xcb_generic_event_t* event = xcb_poll_for_event(c)) {
            const Clock::time_point now = Clock::now();
            std::unique_ptr<xcb_generic_event_t, decltype(&std::free)> owned(event, std::free);
            if ((event->response_type & 0x7f) != XCB_MAP_NOTIFY)
                continue;
            const auto* map = reinterpret_cast<xcb_map_notify_event_t*>(event);
            std::unique_ptr<xcb_get_geometry_reply_t, decltype(&std::free)> geometry(
                xcb_get_geometry_reply(c, xcb_get_geometry(c, map->window), nullptr), std::free);
            if (geometry && geometry->width == 500 && geometry->height == 250)
                continue;
            shown = now;
            window = map->window;
            return true;
        }
        if (xcb_connection_has_error(c))
            return false;
    }
    return false;
}

// Whether one pixel of a block of the window is not black; false also when it cannot be read.
bool anyLit(xcb_connection_t* c, xcb_window_t window, int16_t x, int16_t y, uint16_t width,
            uint16_t height) {
    std::unique_ptr<xcb_get_image_reply_t, decltype(&std::free)> image(
        xcb_get_image_reply(
            c, xcb_get_image(c, XCB_IMAGE_FORMAT_Z_PIXMAP, window, x, y, width, height, 0x00ffffff),
            nullptr),
        std::free);
    if (!image)
        return false;
    const uint8_t* data = xcb_get_image_data(image.get());
    const int length = xcb_get_image_data_length(image.get());
    return std::any_of(data, data + length, [](uint8_t byte) { return byte != 0; });
}

// Whether the window shows anything but black along the line across its middle or the line
// down it. Reading the whole window every millisecond kept the X server busy with megabytes
// of replies, and the program's own requests (its first picture among them) waited behind
// them: a start was seen painted up to 40 ms late, the more so the more the program asked of
// the server after its window showed. Both programs compared paint their whole window at once.
bool painted(xcb_connection_t* c, xcb_window_t window) {
    std::unique_ptr<xcb_get_geometry_reply_t, decltype(&std::free)> geometry(
        xcb_get_geometry_reply(c, xcb_get_geometry(c, window), nullptr), std::free);
    if (!geometry || geometry->width == 0 || geometry->height == 0)
        return false;
    const uint16_t width = geometry->width;
    const uint16_t height = geometry->height;
    return anyLit(c, window, 0, static_cast<int16_t>(height / 2), width, 1) ||
           anyLit(c, window, static_cast<int16_t>(width / 2), 0, 1, height);
}

bool waitForPaint(xcb_connection_t* c, xcb_window_t window, Clock::time_point limit,
                  Clock::time_point& paintedAt) {
    while (Clock::now() < limit) {
        const Clock::time_point asked = Clock::now();
        if (painted(c, window)) {
            // The server answered in order: the paint was there when the request was read.
            paintedAt = asked;
            return true;
        }
        std::this_thread::sleep_for(std::chrono::milliseconds(1));
    }
    return false;
}

int timeStarts(int runs, int memoryMs, char** argv) {
    Display display;
    int screenNumber = 0;
    display.connection = xcb_connect(nullptr, &screenNumber);
    if (xcb_connection_has_error(display.connection)) {
        std::fprintf(stderr, "startup-bench: no X display\n");
        return 1;
    }
    xcb_connection_t* c = display.connection;
    const xcb_screen_t* screen = xcb_setup_roots_iterator(xcb_get_setup(c)).data;
    const uint32_t mask = XCB_EVENT_MASK_SUBSTRUCTURE_NOTIFY;
    xcb_change_window_attributes(c, screen->root, XCB_CW_EVENT_MASK, &mask);
    xcb_flush(c);

    std::vector<double> shownMs;
    std::vector<double> paintedMs;
    std::vector<long> residentKbs;
    for (int run = 1; run <= runs; run++) {
        const Clock::time_point start = Clock::now();
        const pid_t pid = launch(argv);
        Clock::time_point shown;
        Clock::time_point painted;
        xcb_window_t window = 0;
        const Clock::time_point limit = start + std::chrono::seconds(60);
        if (!waitForMainWindow(c, limit, shown, window) ||
            !waitForPaint(c, window, limit, painted)) {
            std::fprintf(stderr, "startup-bench: run %d showed no window\n", run);
            kill(pid, SIGKILL);
            waitpid(pid, nullptr, 0);
            return 1;
        }
        std::this_thread::sleep_until(start + std::chrono::milliseconds(memoryMs));
        const long resident = residentKb(pid);
        kill(pid, SIGTERM);
        waitpid(pid, nullptr, 0);
        shownMs.push_back(msBetween(start, shown));
        paintedMs.push_back(msBetween(start, painted));
        residentKbs.push_back(resident);
        std::printf(
            "  run %d: shown after %7.1f ms, painted after %7.1f ms, resident %6.1f MiB at "
            "%d ms\n",
            run, shownMs.back(), paintedMs.back(), resident / 1024.0, memoryMs);
        std::fflush(stdout);
    }
    const auto median = [](auto values) {
        std::sort(values.begin(), values.end());
        return values[values.size() / 2];
    };
    std::printf("  median: shown after %7.1f ms, painted after %7.1f ms, resident %6.1f MiB\n",
                median(shownMs), median(paintedMs), median(residentKbs) / 1024.0);
    return 0;
}

}  // namespace

int main(int argc, char** argv) {
    if (argc == 3 && std::strcmp(argv[1], "library") == 0) {
        makeGeneratedLibrary(std::atoi(argv[2]));
        return 0;
    }
    if (argc >= 6 && std::strcmp(argv[1], "time") == 0 && std::strcmp(argv[4], "--") == 0)
        return timeStarts(std::max(1, std::atoi(argv[2])), std::atoi(argv[3]), argv + 5);
    std::fprintf(stderr,
                 "usage: startup-bench library SONGS\n"
                 "       startup-bench time RUNS MEMORY_MS -- PROGRAM ARGS...\n");
    return 2;
}
