// The colour picker's palette, shared by every colour button of the process: 20 cells with
// their recency ages (1 the latest choice, 20 the oldest; always a permutation of 1..20) and
// the 16 custom colours of the colour dialog. Kept in the settings as binary values:
// ColorPickerTable (20 colours of 4 bytes, little-endian), ColorPickerMRU (20 ages of one
// byte) and ColorPickerCustom (16 colours). User-interface thread only.
#pragma once

#include <array>

#include "platform/WinTypes.h"

class ColorPalette {
public:
    static constexpr int kCells = 20;
    static constexpr int kCustom = 16;

    static std::array<COLORREF, kCells> colors;
    static std::array<BYTE, kCells> ages;
    static std::array<COLORREF, kCustom> custom;

    static const std::array<COLORREF, kCells>& builtInColors();
    static const std::array<BYTE, kCells>& builtInAges();

    // The built-in cells, ages and custom colours.
    static void reset();
    // Reads the table and the ages; a value that is missing or of another size leaves what is
    // in memory, and ages that are not a permutation of 1..20 give the built-in ages.
    static void load();
    static void save();
    static void loadCustom();
    static void saveCustom();

    // Cell k becomes the latest choice; the cells chosen after k move back by one.
    static void touch(int cell);
    // The first cell of colour c, or -1.
    static int find(COLORREF c);
    // The cell that c now stands in: its own when the palette has it, else the oldest cell,
    // which takes c. The cell is touched.
    static int choose(COLORREF c);
    static bool isPermutation(const std::array<BYTE, kCells>& candidate);
};
