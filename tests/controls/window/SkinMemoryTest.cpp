// The skin's memory caps, with pictures of a few hundred pixels against caps of a few hundred
// KiB: a copy that would pass the cap of the scaled pictures is not made and the picture is
// drawn at its own size, said once in the log; the copies of an earlier scale are let go; and
// pictures past the cap of the pictures as read are not drawn.
#include "controls/window/Skin.h"

#include <gtest/gtest.h>

#include <QImage>
#include <cmath>
#include <string>

#include "controls/window/SkinScale.h"
#include "tests/support/LogCapture.h"
#include "tests/support/TempDir.h"

namespace {

constexpr COLORREF kKey = RGB(255, 0, 255);

// A skin folder of plain bitmaps, each of the given size.
class SkinFolder {
public:
    void add(const char* name, int width, int height) {
        QImage picture(width, height, QImage::Format_RGB32);
        picture.fill(qRgb(20, 120, 200));
        // A corner of key colour: the scaled copy takes the keyed path, as skins' pictures do.
        for (int y = 0; y < height / 4; ++y)
            for (int x = 0; x < width / 4; ++x) picture.setPixel(x, y, qRgb(255, 0, 255));
        ASSERT_TRUE(picture.save(QString::fromUtf8(dir_.file(name).c_str()), "BMP")) << name;
    }
    const CString& path() const { return dir_.path(); }

private:
    TempDir dir_;
};

// "600x400": sizes compared as text read as sizes when a test fails.
std::string text(const QSize& size) {
    return std::to_string(size.width()) + "x" + std::to_string(size.height());
}

// The bytes of a picture of that size scaled, in the skin's 32 bits a pixel.
int64_t scaledBytes(int width, int height, double scale) {
    const QSize size = scaledSize(QSize(width, height), scale);
    return int64_t{size.width()} * size.height() * 4;
}

class SkinMemoryTest : public ::testing::Test {
protected:
    void SetUp() override {
        ASSERT_TRUE(log_.opened());
        folder_.add("Wide.bmp", 300, 200);
        folder_.add("Square.bmp", 100, 100);
        folder_.add("Other.bmp", 100, 100);
        folder_.add("Third.bmp", 100, 100);
        folder_.add("Tiny.bmp", 50, 50);
    }
    // The log lines that say name was drawn unscaled.
    std::vector<std::string> unscaledLines(const char* name) const {
        std::vector<std::string> found;
        for (const std::string& line : log_.linesStarting("Skin: " + std::string(folder_.path()))) {
            if (line.find(std::string("/") + name + " is drawn unscaled") != std::string::npos)
                found.push_back(line);
        }
        return found;
    }

    testsupport::LogCapture log_;
    SkinFolder folder_;
};

}  // namespace

// Each picture alone against the cap: a copy that fits is made at the scaled size, one that
// would not is the picture itself, and the log names its file, the size and the memory.
TEST_F(SkinMemoryTest, APictureWhoseCopyWouldPassTheCapIsDrawnAtItsOwnSize) {
    const struct {
        const char* name;
        double scale;
        int64_t cap;
        bool scaled;
    } cases[] = {
        {"Wide.bmp", 2, 500 * 1024, false},                    // 600x400 takes 937.5 KiB
        {"Wide.bmp", 2, scaledBytes(300, 200, 2), true},       // exactly the cap
        {"Wide.bmp", 2, scaledBytes(300, 200, 2) - 1, false},  // one byte past it
        {"Wide.bmp", 1.2, 500 * 1024, true},                   // 360x240 takes 337.5 KiB
        {"Square.bmp", 4, 500 * 1024, false},                  // 400x400 takes 625 KiB
        {"Square.bmp", 2, 500 * 1024, true},
        {"Square.bmp", 0.5, 1, false},  // smaller too: the cap holds whatever the scale
        // No scale at all is the picture itself, whatever the room.
        {"Square.bmp", 0, Skin::kLimits.scaled, false},
        {"Square.bmp", std::nan(""), Skin::kLimits.scaled, false},
    };
    for (const auto& c : cases) {
        Skin skin(Skin::Limits{Skin::kLimits.own, c.cap});
        skin.load(folder_.path(), RegistryKey());
        const QImage& own = skin.picture(c.name);
        ASSERT_FALSE(own.isNull()) << c.name;
        const QImage& drawn = skin.scaledPicture(c.name, c.scale, kKey, kKey);
        const QSize wanted = c.scaled ? scaledSize(own.size(), c.scale) : own.size();
        EXPECT_EQ(text(drawn.size()), text(wanted))
            << c.name << " at " << c.scale << ", cap " << c.cap;
        EXPECT_EQ(&drawn == &own, !c.scaled) << c.name << " at " << c.scale;
        EXPECT_LE(skin.scaledBytes(), c.cap) << c.name << " at " << c.scale;
    }
    const std::vector<std::string> wide = unscaledLines("Wide.bmp");
    ASSERT_FALSE(wide.empty());
    EXPECT_NE(wide.front().find("to 600x400, it would take 0.9 MiB, and the skin's scaled "
                                "pictures may take 0.5 MiB in all"),
              std::string::npos)
        << wide.front();
}

// However often a window asks, and across scale changes and back, the log says it once for
// each picture and scale; a new load (a skin change) may say it again.
TEST_F(SkinMemoryTest, TheLogSaysItOnceForEachPictureAndScale) {
    Skin skin(Skin::Limits{Skin::kLimits.own, 100 * 1024});
    skin.load(folder_.path(), RegistryKey());
    for (int round = 0; round < 3; ++round) {
        for (const double scale : {2.0, 3.0, 2.0}) {
            for (int ask = 0; ask < 3; ++ask)
                EXPECT_EQ(text(skin.scaledPicture("Wide.bmp", scale, kKey, kKey).size()),
                          "300x200");
        }
    }
    const std::vector<std::string> lines = unscaledLines("Wide.bmp");
    ASSERT_EQ(lines.size(), 2u);
    EXPECT_NE(lines[0].find("scaled 2.00 times, to 600x400"), std::string::npos) << lines[0];
    EXPECT_NE(lines[1].find("scaled 3.00 times, to 900x600"), std::string::npos) << lines[1];

    skin.load(folder_.path(), RegistryKey());
    skin.scaledPicture("Wide.bmp", 2, kKey, kKey);
    EXPECT_EQ(unscaledLines("Wide.bmp").size(), 3u);
}

// The copies together stay under the cap: once it is full, the next picture is drawn at its
// own size. A new scale lets the copies of the last one go, so its pictures have the whole
// room again, and so have those of the first scale when the window comes back to it.
TEST_F(SkinMemoryTest, TheCopiesStayUnderTheCapAcrossScaleChanges) {
    const int64_t cap = 400 * 1024;  // two squares at 2 (156.25 KiB each), one at 3 (351.6)
    Skin skin(Skin::Limits{Skin::kLimits.own, cap});
    skin.load(folder_.path(), RegistryKey());
    auto drawnSize = [&skin](const char* name, double scale) {
        return text(skin.scaledPicture(name, scale, kKey, kKey).size());
    };
    for (int round = 0; round < 2; ++round) {
        EXPECT_EQ(drawnSize("Square.bmp", 2), "200x200") << round;
        EXPECT_EQ(drawnSize("Other.bmp", 2), "200x200") << round;
        EXPECT_EQ(drawnSize("Third.bmp", 2), "100x100") << round << ": past the cap";
        EXPECT_EQ(drawnSize("Square.bmp", 2), "200x200") << round << ": still kept";
        EXPECT_LE(skin.scaledBytes(), cap);

        EXPECT_EQ(drawnSize("Square.bmp", 3), "300x300") << round << ": the 2x copies kept";
        EXPECT_EQ(drawnSize("Other.bmp", 3), "100x100") << round;
        EXPECT_LE(skin.scaledBytes(), cap);
        EXPECT_EQ(skin.scaledBytes(), scaledBytes(100, 100, 3));
    }
    // At 1 (a stretched layer asks so between the others) the picture is its own, and the
    // copies of the scale in force are kept: the same copy comes back.
    const qint64 copy = skin.scaledPicture("Square.bmp", 3, kKey, kKey).cacheKey();
    EXPECT_EQ(&skin.scaledPicture("Square.bmp", 1, kKey, kKey), &skin.picture("Square.bmp"));
    EXPECT_EQ(skin.scaledPicture("Square.bmp", 3, kKey, kKey).cacheKey(), copy);
    // A new load forgets every copy.
    skin.load(folder_.path(), RegistryKey());
    EXPECT_EQ(skin.scaledBytes(), 0);
}

// The pictures as read have a cap of their own: the one that would pass it is not drawn (as a
// missing one is not), said once; the pictures read before it stay, a smaller one may still
// come in, and a new load starts afresh.
TEST_F(SkinMemoryTest, APicturePastTheCapOfThePicturesReadIsNotDrawn) {
    // Wide (234.4 KiB) and Square (39.1 KiB) fit 300 KiB; Other would make it 313.5, Tiny
    // (9.8 KiB) only 284.2.
    Skin skin(Skin::Limits{300 * 1024, Skin::kLimits.scaled});
    skin.load(folder_.path(), RegistryKey());
    for (int round = 0; round < 2; ++round) {
        EXPECT_EQ(text(skin.picture("Wide.bmp").size()), "300x200") << round;
        EXPECT_EQ(text(skin.picture("Square.bmp").size()), "100x100") << round;
        EXPECT_FALSE(skin.hasPicture("Other.bmp")) << round;
        EXPECT_TRUE(skin.scaledPicture("Other.bmp", 2, kKey, kKey).isNull()) << round;
        EXPECT_TRUE(skin.hasPicture("Tiny.bmp")) << round;
    }
    std::vector<std::string> refused;
    for (const std::string& line : log_.linesStarting("Skin: "))
        if (line.find("/Other.bmp is not drawn: it takes 0.0 MiB, and the skin's pictures may "
                      "take 0.3 MiB in all (0.3 MiB taken)") != std::string::npos)
            refused.push_back(line);
    EXPECT_EQ(refused.size(), 1u) << log_.text();

    skin.load(folder_.path(), RegistryKey());
    EXPECT_TRUE(skin.hasPicture("Other.bmp")) << "a new load starts with the whole room";
}
