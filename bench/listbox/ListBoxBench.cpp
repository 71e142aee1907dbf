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
#include <string>
#include <vector>

#include "controls/CSkinListBox.h"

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
    size_t bytes = 0;
    for (int run = 0; run < 5; ++run) {
        list.ResetContent();
        const size_t before = mallinfo2().uordblks;
        QElapsedTimer timer;
        timer.start();
        for (const CString& row : rows) list.AddString(row);
        fills.push_back(static_cast<double>(timer.nsecsElapsed()) / 1e6);
        bytes = mallinfo2().uordblks - before;
        QApplication::processEvents();
    }
    std::printf("rows: %d\n", list.GetCount());
    std::printf("fill with AddString: median %.2f ms, best %.2f ms (5 runs)\n", median(fills),
                *std::min_element(fills.begin(), fills.end()));
    std::printf("memory: %.1f bytes a row (heap growth %zu bytes; text averages %.1f bytes)\n",
                static_cast<double>(bytes) / count, bytes, [&] {
                    double total = 0;
                    for (const CString& row : rows) total += row.GetLength();
                    return total / count;
                }());

    list.SetCurSel(count / 2);
    list.SetTopIndex(count / 2 - 10);
    std::vector<double> paints;
    paints.reserve(static_cast<size_t>(steps));
    for (int i = 0; i < steps; ++i) {
        QElapsedTimer timer;
        timer.start();
        list.SetTopIndex(list.GetTopIndex() + (i % 200 < 100 ? 1 : -1));
        list.repaint();
        paints.push_back(static_cast<double>(timer.nsecsElapsed()) / 1e6);
    }
    std::printf(
        "scroll step (top row moved, window repainted): median %.3f ms, max %.3f ms "
        "(%d steps, %d rows in view)\n",
        median(paints), *std::max_element(paints.begin(), paints.end()), steps, list.visibleRows());
    if (argc > 4 && !list.grab().save(QString::fromLocal8Bit(argv[4]))) {
        std::fprintf(stderr, "cannot write %s\n", argv[4]);
        return 1;
    }
    return 0;
}
