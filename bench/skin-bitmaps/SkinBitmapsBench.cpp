// Times the skin bitmaps: loading every .bmp of a skin folder with our reader (and with Qt's
// as a peer), and composing a 1280 x 720 background of three layers as a skinned window does:
// one stretched opaque, then a nine-part frame and a tiled layer keyed by magenta, each keyed
// layer drawn from a fresh copy of its bitmap since keying blackens the copy it draws.
//
//   skin-bitmaps-bench SKIN_FOLDER [ROUNDS]
#include <QDir>
#include <QImage>
#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <numeric>
#include <string>
#include <vector>

#include "controls/DIBSection.h"
#include "controls/SkinBlit.h"

namespace {

using Clock = std::chrono::steady_clock;

double millisecondsSince(Clock::time_point start) {
    return std::chrono::duration<double, std::milli>(Clock::now() - start).count();
}

void report(const char* what, std::vector<double> times) {
    std::sort(times.begin(), times.end());
    const double mean = std::accumulate(times.begin(), times.end(), 0.0) / times.size();
    std::printf("%-34s mean %8.3f ms  median %8.3f  p99 %8.3f  max %8.3f  (%zu rounds)\n", what,
                mean, times[times.size() / 2], times[times.size() * 99 / 100], times.back(),
                times.size());
}

bool loadSkin(const QDir& skin, const QStringList& files, std::vector<double>& times,
              long long& pixels) {
    const Clock::time_point start = Clock::now();
    pixels = 0;
    for (const QString& name : files) {
        DIBSection dib;
        if (!dib.LoadFile(skin.filePath(name).toUtf8().constData())) {
            std::fprintf(stderr, "cannot load %s\n", qPrintable(name));
            return false;
        }
        pixels += static_cast<long long>(dib.width()) * dib.height();
    }
    times.push_back(millisecondsSince(start));
    return true;
}

void loadSkinWithQt(const QDir& skin, const QStringList& files, std::vector<double>& times) {
    const Clock::time_point start = Clock::now();
    for (const QString& name : files) {
        const QImage image = QImage(skin.filePath(name)).convertToFormat(QImage::Format_RGB32);
        if (image.isNull())
            std::fprintf(stderr, "Qt cannot load %s\n", qPrintable(name));
    }
    times.push_back(millisecondsSince(start));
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

    std::vector<double> ours, qt;
    long long pixels = 0;
    for (int i = 0; i < std::max(1, rounds / 10); ++i) {
        if (!loadSkin(skin, files, ours, pixels))
            return 1;
        loadSkinWithQt(skin, files, qt);
    }
    std::printf("%lld bitmaps, %.2f Mpixels\n", static_cast<long long>(files.size()), pixels / 1e6);
    report("load the skin (DIBSection)", ours);
    report("load the skin (QImage, peer)", qt);

    DIBSection background, frame, tile;
    if (!background.LoadFile(skin.filePath("BackgroundMain.bmp").toUtf8().constData()) ||
        !frame.LoadFile(skin.filePath("BackgroundPlaylist.bmp").toUtf8().constData()) ||
        !tile.LoadFile(skin.filePath("ButtonBackground.bmp").toUtf8().constData())) {
        std::fprintf(stderr, "the skin lacks the composed bitmaps\n");
        return 1;
    }
    const COLORREF key = RGB(255, 0, 255);
    QImage window(1280, 720, QImage::Format_RGB32);
    std::vector<double> compose;
    for (int i = 0; i < rounds; ++i) {
        const Clock::time_point start = Clock::now();
        QImage frameCopy = frame.image();
        QImage tileCopy = tile.image();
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
        compose.push_back(millisecondsSince(start));
    }
    report("compose 1280x720, three layers", compose);
    unsigned checksum = 0;
    for (int y = 0; y < window.height(); ++y)
        for (int x = 0; x < window.width(); ++x) checksum = checksum * 31 + window.pixel(x, y);
    std::printf("composed picture checksum %08x\n", checksum);
    return 0;
}
