// Titles with emoji: the text fonts have no emoji, so the drawing falls back to the colour
// emoji font installed beside them, rather than drawing an empty box.
#include <gtest/gtest.h>

#include <QColor>
#include <QImage>
#include <cstring>

#include "controls/widgets/CSkinLabel.h"
#include "controls/window/WinMapping.h"

namespace {

// Pixels whose colour is far from any grey: a black-on-white text has none.
int colouredPixels(const QImage& image) {
    int count = 0;
    for (int y = 0; y < image.height(); ++y)
        for (int x = 0; x < image.width(); ++x) {
            const QColor c = QColor::fromRgb(image.pixel(x, y));
            const int spread = std::max({c.red(), c.green(), c.blue()}) -
                               std::min({c.red(), c.green(), c.blue()});
            count += spread > 80 ? 1 : 0;
        }
    return count;
}

TEST(EmojiText, ATitleWithAnEmojiDrawsItInColour) {
    CSkinLabel label;
    LOGFONT font{};
    font.lfHeight = -24;
    font.lfWeight = 400;
    std::strcpy(font.lfFaceName, "DejaVu Sans");
    label.setFont(&font);
    label.setColors(RGB(0, 0, 0), RGB(255, 255, 255), 0, 0, 0, 0, FALSE);
    label.resize(300, 36);

    label.setText("Night Drive", 0);
    EXPECT_EQ(colouredPixels(label.paintImage()), 0) << "plain text stays black on white";
    // A musical note, a red heart and a rocket.
    label.setText("Night Drive \xF0\x9F\x8E\xB5\xE2\x9D\xA4\xEF\xB8\x8F\xF0\x9F\x9A\x80", 0);
    EXPECT_GT(colouredPixels(label.paintImage()), 40) << "no colour emoji font was used";
}

}  // namespace
