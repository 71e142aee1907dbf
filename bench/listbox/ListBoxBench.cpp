// Fills a skinned list box with song rows and scrolls it a row at a time, on the offscreen
// platform: the time to fill, the memory each row costs and the time of one scroll step's
// repaint. Usage: listbox-bench [rows] [steps] [skin folder png]: with a skin folder, the list
// takes its scroll images and a PNG of it is written.
#include <malloc.h>

#include <QApplication>
#include <QElapsedTimer>
#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <ctime>
#include <string>
#include <vector>

#include "controls/widgets/CSkinListBox.h"

namespace {

std::vector<CString> songRows(int count) {
    std::vector<CString> rows;
    rows.reserve(static_cast<size_t>(count));
    char line[128];
    for (int i = 0; i < count; ++i) {
        std::snprintf(line, sizeof line, "%02d - Song title number %d (Artist %d)", i % 20 + 1, i,
                      i / 12);
        rows.emplace_back(line);
    }
    return rows;
}

// Milliseconds of CPU time this thread has used: the figure that stays fair on a busy machine.
double threadCpuMs() {
    timespec now{};
    clock_gettime(CLOCK_THREAD_CPUTIME_ID, &now);
    return static_cast<double>(now.tv_sec) * 1e3 + static_cast<double>(now.tv_nsec) / 1e6;
}

// Bytes in use on the heap, large blocks (which malloc maps on their own) included.
size_t heapInUse() {
    const struct mallinfo2 info = mallinfo2();
    return info.uordblks + info.hblkhd;
}

double median(std::vector<double> values) {
    std::sort(values.begin(), values.end());
    return values[values.size() / 2];
}

}  // namespace

int main(int argc, char** argv) {
    setenv("QT_QPA_PLATFORM", "offscreen", 0);
    QApplication app(argc, argv);
    const int count = argc > 1 ? std::atoi(argv[1]) : 100000;
    const int steps = argc > 2 ? std::atoi(argv[2]) : 2000;
    const std::vector<CString> rows = songRows(count);

    CSkinListBox list(1, "songs", 1, nullptr);
    LOGFONT font;
    font.lfHeight = -13;
    list.setFont(&font);
    // The shipped skin's list colours.
    list.setColors(RGB(22, 27, 34), RGB(52, 61, 74), RGB(255, 176, 0), RGB(232, 232, 232),
                   RGB(255, 255, 255), RGB(16, 19, 24), 1, RGB(10, 12, 16), RGB(58, 68, 82),
                   RGB(30, 36, 45), RGB(70, 80, 96));
    if (argc > 4) {
        const std::string skin = std::string(argv[3]) + "/";
        list.loadScrollBitmaps(
            1, (skin + "ScrollUpArrow.bmp").c_str(), 0, (skin + "ScrollDownArrow.bmp").c_str(), 0,
            (skin + "ScrollButton.bmp").c_str(), 0, (skin + "ScrollBackground.bmp").c_str(), 0);
    } else {
        list.loadScrollBitmaps(1, nullptr, 0, nullptr, 0, nullptr, 0, nullptr, 0);
    }
    list.resize(400, 600);
    list.show();
    QApplication::processEvents();

    std::vector<double> fills;
    std::vector<double> fillsCpu;
    size_t bytes = 0;
    for (int run = 0; run < 5; ++run) {
        list.ResetContent();
        QApplication::processEvents();
        const size_t before = heapInUse();
        QElapsedTimer timer;
        timer.start();
        const double cpu = threadCpuMs();
        for (const CString& row : rows) list.AddString(row);
        fillsCpu.push_back(threadCpuMs() - cpu);
        fills.push_back(static_cast<double>(timer.nsecsElapsed()) / 1e6);
        if (run == 0)  // later fills reuse the room of the first
            bytes = heapInUse() - before;
        QApplication::processEvents();
    }
    std::printf("rows: %d\n", list.GetCount());
    std::printf(
        "fill with AddString: first %.2f ms (CPU %.2f ms); refills: median %.2f ms (CPU %.2f ms)\n",
        fills[0], fillsCpu[0], median(std::vector<double>(fills.begin() + 1, fills.end())),
        median(std::vector<double>(fillsCpu.begin() + 1, fillsCpu.end())));
    std::printf("memory: %.1f bytes a row (heap growth %zu bytes; text averages %.1f bytes)\n",
                static_cast<double>(bytes) / count, bytes, [&] {
                    double total = 0;
                    for (const CString& row : rows) total += row.GetLength();
                    return total / count;
                }());

    list.SetCurSel(count / 2);
    list.SetTopIndex(count / 2 - 10);
    std::vector<double> paints;
    std::vector<double> paintsCpu;
    paints.reserve(static_cast<size_t>(steps));
    paintsCpu.reserve(static_cast<size_t>(steps));
    for (int i = 0; i < steps; ++i) {
        QElapsedTimer timer;
        timer.start();
        const double cpu = threadCpuMs();
        list.SetTopIndex(list.GetTopIndex() + (i % 200 < 100 ? 1 : -1));
        list.repaint();
        paintsCpu.push_back(threadCpuMs() - cpu);
        paints.push_back(static_cast<double>(timer.nsecsElapsed()) / 1e6);
    }
    std::printf(
        "scroll step (top row moved, window repainted): median %.3f ms (CPU %.3f ms, at most "
        "%.3f ms), max %.3f ms (%d steps, %d rows in view)\n",
        median(paints), median(paintsCpu), *std::max_element(paintsCpu.begin(), paintsCpu.end()),
        *std::max_element(paints.begin(), paints.end()), steps, list.visibleRows());
    if (argc > 4 && !list.grab().save(QString::fromLocal8Bit(argv[4]))) {
        std::fprintf(stderr, "cannot write %s\n", argv[4]);
        return 1;
    }
    return 0;
}
