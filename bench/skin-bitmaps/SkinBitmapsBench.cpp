// Times the skin bitmaps: loading every .bmp of a skin folder with our reader (and with Qt's
// as a peer), and composing a 1280 x 720 background of three layers as a skinned window does:
// one stretched opaque (BackgroundMain), then a nine-part frame (BackgroundPlaylist) and a
// tiled layer (ButtonBackground) keyed by magenta, each keyed layer drawn from a fresh copy of
// its bitmap since keying blackens the copy it draws.
//
// Each figure is given as wall time and as the thread's CPU time; on a busy machine the second
// is the one to compare.
//
//   skin-bitmaps-bench SKIN_FOLDER [ROUNDS]
#include <QDir>
#include <QImage>
#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <ctime>
#include <numeric>
#include <string>
#include <vector>

#include "controls/window/DIBSection.h"
#include "controls/window/SkinBlit.h"

namespace {

double nowMs(clockid_t clock) {
    timespec t{};
    clock_gettime(clock, &t);
    return t.tv_sec * 1e3 + t.tv_nsec / 1e6;
}

// Wall and CPU time of each round of one task.
class Timing {
public:
    void start() {
        wallStart_ = nowMs(CLOCK_MONOTONIC);
        cpuStart_ = nowMs(CLOCK_THREAD_CPUTIME_ID);
    }
    void stop() {
        wall_.push_back(nowMs(CLOCK_MONOTONIC) - wallStart_);
        cpu_.push_back(nowMs(CLOCK_THREAD_CPUTIME_ID) - cpuStart_);
    }
    void report(const char* what) {
        std::printf("%s (%zu rounds)\n", what, wall_.size());
        line("wall", wall_);
        line("cpu", cpu_);
    }

private:
    static void line(const char* kind, std::vector<double> times) {
        std::sort(times.begin(), times.end());
        const double mean = std::accumulate(times.begin(), times.end(), 0.0) / times.size();
        std::printf("   %-4s mean %8.3f ms  median %8.3f  p99 %8.3f  max %8.3f\n", kind, mean,
                    times[times.size() / 2], times[times.size() * 99 / 100], times.back());
    }

    double wallStart_ = 0;
    double cpuStart_ = 0;
    std::vector<double> wall_;
    std::vector<double> cpu_;
};

bool loadSkin(const QDir& skin, const QStringList& files, Timing& timing, long long& pixels) {
    timing.start();
    pixels = 0;
    for (const QString& name : files) {
        DIBSection dib;
        if (!dib.LoadFile(skin.filePath(name).toUtf8().constData())) {
            std::fprintf(stderr, "cannot load %s\n", qPrintable(name));
            return false;
        }
        pixels += static_cast<long long>(dib.width()) * dib.height();
    }
    timing.stop();
    return true;
}

void loadSkinWithQt(const QDir& skin, const QStringList& files, Timing& timing) {
    timing.start();
    for (const QString& name : files) {
        const QImage image = QImage(skin.filePath(name)).convertToFormat(QImage::Format_RGB32);
        if (image.isNull())
            std::fprintf(stderr, "Qt cannot load %s\n", qPrintable(name));
    }
    timing.stop();
}

}  // namespace

int main(int argc, char** argv) {
    if (argc < 2) {
        std::fprintf(stderr, "usage: %s SKIN_FOLDER [ROUNDS]\n", argv[0]);
        return 1;
    }
    const QDir skin(QString::fromUtf8(argv[1]));
    const int rounds = argc > 2 ? std::max(1, std::atoi(argv[2])) : 500;
    const QStringList files = skin.entryList({"*.bmp"}, QDir::Files, QDir::Name);
    if (files.isEmpty()) {
        std::fprintf(stderr, "no bitmaps in %s\n", argv[1]);
        return 1;
    }

    Timing ours, qt;
    long long pixels = 0;
    for (int i = 0; i < std::max(1, rounds / 10); ++i) {
        if (!loadSkin(skin, files, ours, pixels))
            return 1;
        loadSkinWithQt(skin, files, qt);
    }
    std::printf("%lld bitmaps, %.2f Mpixels\n", static_cast<long long>(files.size()), pixels / 1e6);
    ours.report("load the skin (DIBSection)");
    qt.report("load the skin (QImage, peer)");

    DIBSection background, frame, tile;
    if (!background.LoadFile(skin.filePath("BackgroundMain.bmp").toUtf8().constData()) ||
        !frame.LoadFile(skin.filePath("BackgroundPlaylist.bmp").toUtf8().constData()) ||
        !tile.LoadFile(skin.filePath("ButtonBackground.bmp").toUtf8().constData())) {
        std::fprintf(stderr, "the skin lacks the composed bitmaps\n");
        return 1;
    }
    const COLORREF key = RGB(255, 0, 255);
    QImage window(1280, 720, QImage::Format_RGB32);
    // First with the copies' pixels duplicated inside the timing (keying a copy duplicates
    // it), then duplicated beforehand: the difference is the copying and the allocator.
    for (bool copyInside : {true, false}) {
        Timing compose;
        for (int i = 0; i < rounds; ++i) {
            QImage frameCopy = frame.image();
            QImage tileCopy = tile.image();
            if (!copyInside) {
                frameCopy.bits();
                tileCopy.bits();
            }
            compose.start();
            SkinLayer layers[] = {
                {background.bitmap(),
                 {0, 0, 1280, 720},
                 SkinLayer::kStretch,
                 background.width(),
                 background.height()},
                {&frameCopy, {20, 20, 1260, 700}, SkinLayer::kFrame, frame.width(), frame.height()},
                {&tileCopy, {0, 0, 1280, 720}, SkinLayer::kTile, tile.width(), tile.height()},
            };
            BlitSkinBitmap(window, &layers[0], FALSE, key, 0);
            BlitSkinBitmap(window, &layers[1], TRUE, key, 0);
            BlitSkinBitmap(window, &layers[2], TRUE, key, 0);
            compose.stop();
        }
        compose.report(copyInside ? "compose 1280x720 of three layers, copying the keyed bitmaps"
                                  : "compose 1280x720 of three layers, copies made before");
    }
    unsigned checksum = 0;
    for (int y = 0; y < window.height(); ++y)
        for (int x = 0; x < window.width(); ++x) checksum = checksum * 31 + window.pixel(x, y);
    std::printf("composed picture checksum %08x\n", checksum);
    return 0;
}
