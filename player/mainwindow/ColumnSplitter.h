// The arithmetic of dragging a border between two of the four library columns (genres,
// artists, albums, songs): which border a press is on, where the drag bar may go, the
// percentage shown while dragging, and the widths and stored fractions after the drop. The
// main window draws and lays out; this holds no state.
#pragma once

#include <optional>
#include <string>
#include <vector>

#include "platform/CString.h"
#include "platform/WinTypes.h"

class ColumnSplitter {
public:
    // No column gets narrower than this by a drag.
    static constexpr int kMinColumn = 50;

    // 1 genres/artists, 2 artists/albums, 3 albums/songs, 0 none.
    static int splitterAt(POINT point, const RECT (&gaps)[3]);

    // The drag bar's x for a pointer at x during a drag of border n over the columns
    // (left edges and widths in client coordinates) inside the library area; none when the
    // bar would leave the area's 50-pixel margin.
    static std::optional<int> dragX(int x, int n, const RECT (&columns)[4], int libraryLeft,
                                    int libraryRight);

    // The status text while dragging: the first 5 characters of the left column's share of
    // the library width in "%f", then "%".
    static CString percentText(int x, int leftColumnLeft, int libraryWidth);

    // One registry value to write: its name and the "%f" text of the fraction.
    struct Fraction {
        CString name;
        CString value;
    };
    struct Drop {
        int leftWidth;
        int rightWidth;
        std::vector<Fraction> fractions;
    };
    // The drop of border n (1-3) at dropX. libraryWidth is W: the client width less the
    // panel borders and the gaps, against which the left column's fraction is taken.
    static Drop drop(int n, int dropX, const RECT (&columns)[4], int libraryWidth);

private:
    static CString fractionText(double fraction);
};
