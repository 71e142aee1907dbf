// Rows and labels are tall enough for their font at every size a user can pick: no glyph of
// a row is cut by the row below it or drawn over the row above it, accents and descenders
// included.
#include <gtest/gtest.h>

#include <QImage>
#include <QPainter>
#include <cstring>

#include "controls/widgets/CSkinLabel.h"
#include "controls/widgets/CSkinListBox.h"
#include "controls/window/WinMapping.h"

namespace {

const char* const kText = "\xC3\x85ngstr\xC3\xB6m \xC3\x89t\xC3\xA9 Sigur by gjpqy|";
constexpr QRgb kWhite = 0xFFFFFFFF;

// The first and one past the last line of the image holding ink (not white); {0, 0} when none.
std::pair<int, int> inkLines(const QImage& image, const QRect& area) {
    int first = -1;
    int last = -1;
    for (int y = area.top(); y <= area.bottom(); ++y)
        for (int x = area.left(); x <= area.right(); ++x)
            if (image.pixel(x, y) != kWhite) {
                if (first < 0)
                    first = y;
                last = y;
                break;
            }
    return first < 0 ? std::make_pair(0, 0) : std::make_pair(first, last + 1);
}

// How many lines the text's ink covers, drawn alone with nothing to cut it.
int inkHeight(const QFont& font, const QString& text) {
    QImage image(2000, 400, QImage::Format_RGB32);
    image.fill(kWhite);
    {
        QPainter painter(&image);
        painter.setFont(font);
        painter.setPen(Qt::black);
        painter.drawText(QPoint(10, 200), text);
    }
    const auto [first, last] = inkLines(image, image.rect());
    return last - first;
}

LOGFONT sansOf(int pixels) {
    LOGFONT font{};
    font.lfHeight = -pixels;
    font.lfWeight = 400;
    std::strcpy(font.lfFaceName, "DejaVu Sans");
    return font;
}

TEST(RowHeight, EveryFontSizeFitsItsRowsWithoutCuttingAGlyph) {
    const QString text = QString::fromUtf8(kText);
    for (int pixels = 8; pixels <= 72; ++pixels) {
        const LOGFONT font = sansOf(pixels);
        CSkinListBox list(1, "songs", 0, nullptr);
        list.setFont(&font);
        const COLORREF white = RGB(255, 255, 255);
        const COLORREF black = RGB(0, 0, 0);
        list.setColors(white, white, white, black, black, black, 0, 0, 0, 0, 0);
        list.resize(1800, 6 * list.GetItemHeight());
        for (const char* row : {"", kText, "", kText, ""}) list.AddString(row);
        const QImage image = list.grab().toImage().convertToFormat(QImage::Format_RGB32);
        const int height = list.GetItemHeight();
        const int expected = inkHeight(fontFromLogFont(font), text);
        for (int row : {1, 3}) {
            const QRect area(0, (row - 1) * height, image.width(), 3 * height);
            const auto [first, last] = inkLines(image, area);
            EXPECT_GE(first, row * height) << pixels << " px: drawn over the row above";
            EXPECT_LE(last, (row + 1) * height) << pixels << " px: below its row";
            EXPECT_EQ(last - first, expected) << pixels << " px: glyphs cut";
        }
    }
}

TEST(RowHeight, EveryFontSizeFitsALabelsLine) {
    const QString text = QString::fromUtf8(kText);
    for (int pixels = 8; pixels <= 72; ++pixels) {
        const LOGFONT font = sansOf(pixels);
        CSkinLabel label;
        label.setFont(&font);
        label.setColors(RGB(0, 0, 0), RGB(255, 255, 255), 0, 0, 0, 0, FALSE);
        // The label's line stands offsetY below its top.
        label.resize(1800, label.getOffsetY() + label.getLineHeight());
        label.setText(kText, 0);
        const QImage image = label.paintImage().convertToFormat(QImage::Format_RGB32);
        const auto [first, last] = inkLines(image, image.rect());
        EXPECT_EQ(last - first, inkHeight(fontFromLogFont(font), text)) << pixels << " px";
    }
}

}  // namespace
