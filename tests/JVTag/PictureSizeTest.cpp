#include "JVTag/PictureSize.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <random>
#include <string>

#include "tests/support/Fixtures.h"
#include "tests/support/TempDir.h"

namespace {

std::string fixtureBytes(const char* name) {
    return TempDir::read(fixture(name).c_str());
}

bool sizeOf(const std::string& bytes, uint32_t& w, uint32_t& h) {
    return pictureSize(reinterpret_cast<const uint8_t*>(bytes.data()), bytes.size(), w, h);
}

}  // namespace

TEST(PictureSizeTest, KnownKinds) {
    uint32_t w = 0, h = 0;
    ASSERT_TRUE(sizeOf(fixtureBytes("cover.jpg"), w, h));
    EXPECT_EQ(w, 40u);
    EXPECT_EQ(h, 30u);
    ASSERT_TRUE(sizeOf(fixtureBytes("cover.png"), w, h));
    EXPECT_EQ(w, 16u);
    EXPECT_EQ(h, 12u);
    const std::string gif("GIF89a\x05\x00\x07\x00", 10);
    ASSERT_TRUE(sizeOf(gif, w, h));
    EXPECT_EQ(w, 5u);
    EXPECT_EQ(h, 7u);
    std::string bmp(54, '\0');
    bmp[0] = 'B';
    bmp[1] = 'M';
    bmp[14] = 40;
    bmp[18] = 3;
    bmp[22] = static_cast<char>(0xFE);  // -2: rows stored top-down
    for (int i = 23; i < 26; ++i) bmp[static_cast<size_t>(i)] = static_cast<char>(0xFF);
    ASSERT_TRUE(sizeOf(bmp, w, h));
    EXPECT_EQ(w, 3u);
    EXPECT_EQ(h, 2u);
}

TEST(PictureSizeTest, AnythingElseIsNoPictureAndNeverReadsPastTheEnd) {
    uint32_t w = 1, h = 1;
    const std::string jpeg = fixtureBytes("cover.jpg");
    const std::string png = fixtureBytes("cover.png");
    for (size_t cut = 0; cut < 24; ++cut) {
        EXPECT_FALSE(sizeOf(png.substr(0, cut), w, h)) << cut;
    }
    for (size_t cut = 0; cut < jpeg.size(); ++cut) {
        // Cut inside the headers: never a size, never a read past the cut (checked by ASan).
        uint32_t cw = 0, ch = 0;
        if (sizeOf(jpeg.substr(0, cut), cw, ch)) {
            EXPECT_EQ(cw, 40u);
            EXPECT_EQ(ch, 30u);
        }
    }
    EXPECT_FALSE(sizeOf("not a picture at all", w, h));
    EXPECT_FALSE(pictureSize(nullptr, 10, w, h));
    std::mt19937 rng(3);
    for (int i = 0; i < 2000; ++i) {
        std::string noise(static_cast<size_t>(rng() % 64), '\0');
        for (char& c : noise) c = static_cast<char>(rng());
        if (i % 3 == 0 && noise.size() > 2)
            noise.replace(0, 2, "\xFF\xD8");
        uint32_t a = 0, b = 0;
        sizeOf(noise, a, b);
    }
    EXPECT_EQ(w, 1u);  // untouched by the failures
}
