/*
 * Turns the pointer positions of one border drag into column widths. A press is matched to a gap,
 * a move is clamped to a place the bar may take, and the drop gives two new widths with the
 * settings entries to store. Border n has columns[n - 1] on its left and columns[n] on its right,
 * and the functions share this numbering and no data.
 */
#include "player/mainwindow/ColumnSplitter.h"

#include <algorithm>
#include <cstdio>

#include "util/SettingsNames.h"

namespace {

// Indexed by column from the left, so entry n - 1 names the column left of border n and entry n
// the one right of it. The order must match the order of the column rectangles.
constexpr const char* kFractionNames[3] = {settings::kLibGenresWidth, settings::kLibArtistsWidth,
                                           settings::kLibAlbumsWidth};

int width(const RECT& r) {
    return r.right - r.left;
}

}  // namespace

int ColumnSplitter::splitterAt(POINT point, const RECT (&gaps)[3]) {
    for (int i = 0; i < 3; ++i) {
        const RECT& g = gaps[i];
        // Right and bottom edges are exclusive, so an all-zero gap contains no point and can't be
        // hit.
        if (point.x >= g.left && point.x < g.right && point.y >= g.top && point.y < g.bottom)
            return i + 1;
    }
    return 0;
}

std::optional<int> ColumnSplitter::dragX(int x, int n, const RECT (&columns)[4], int libraryLeft,
                                         int libraryRight) {
    if (n < 1 || n > 3)
        return std::nullopt;
    const RECT& left = columns[n - 1];
    const RECT& right = columns[n];
    // Keeps both neighbours at the minimum: with the pair spanning 0 to 400, x stays within 50 to
    // 350. The right limit is applied last and wins if the pair is narrower than 100.
    x = std::max(x, static_cast<int>(left.left) + kMinColumn);
    x = std::min(x, static_cast<int>(right.right) - kMinColumn);
    if (x < libraryLeft + kMinColumn || x > libraryRight - kMinColumn)
        return std::nullopt;
    return x;
}

CString ColumnSplitter::percentText(int x, int leftColumnLeft, int libraryWidth) {
    if (libraryWidth <= 0)
        return "0%";
    char number[64];
    // Cutting to five characters makes the decimals vary: 240 of 970 gives "24.74%", a full width
    // "100.0%".
    std::snprintf(number, sizeof number, "%f",
                  static_cast<double>(x - leftColumnLeft) / libraryWidth * 100.0);
    return CString(std::string(number).substr(0, 5) + "%");
}

CString ColumnSplitter::fractionText(double fraction) {
    char text[64];
    std::snprintf(text, sizeof text, "%f", fraction);
    return text;
}

ColumnSplitter::Drop ColumnSplitter::drop(int n, int dropX, const RECT (&columns)[4],
                                          int libraryWidth) {
    Drop result{};
    if (n < 1 || n > 3)
        return result;
    const RECT& left = columns[n - 1];
    const RECT& right = columns[n];
    int sum = 0;
    for (const RECT& column : columns) sum += width(column);

    result.leftWidth = std::max(dropX - static_cast<int>(left.left), kMinColumn);
    if (left.left + result.leftWidth > right.right - kMinColumn)
        result.leftWidth = right.right - left.left - kMinColumn;
    // Example: columns 300 and 290 wide, dropped 200 from the left edge, become 200 and 590 - 200
    // = 390.
    int others = 0;
    for (int i = 0; i < 4; ++i) {
        if (i != n)
            others += i == n - 1 ? result.leftWidth : width(columns[i]);
    }
    // The pair keeps its joint width: the right column takes what the others leave.
    result.rightWidth = sum - others;

    // The left share is taken of libraryWidth and the right one of the measured sum; each test
    // also keeps its divisor from being zero.
    if (libraryWidth > 0) {
        result.fractions.push_back(
            {kFractionNames[n - 1],
             fractionText(static_cast<double>(result.leftWidth) / libraryWidth)});
    }
    // The songs column always takes the rest, so its fraction is never stored.
    if (n < 3 && sum > 0) {
        result.fractions.push_back(
            {kFractionNames[n], fractionText(static_cast<double>(result.rightWidth) / sum)});
    }
    return result;
}
