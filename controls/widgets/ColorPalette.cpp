/*
 * Holds the palette in process-wide arrays that start with the built-in values, so it can be used
 * before load is called. choose is the main path: find looks for the colour, the cell of age 20
 * gives way if it is absent, and touch then makes the cell the latest. That replacement depends on
 * the ages staying a permutation, which touch preserves and load checks. Nothing reaches the
 * settings until save or saveCustom is called.
 */
#include "controls/widgets/ColorPalette.h"

#include "util/Logger.h"
#include "util/Settings.h"
#include "util/SettingsNames.h"

namespace {

// Colours go to the settings as 4 little-endian bytes each, whatever the host's order.
template <size_t N>
void colorsToBytes(const std::array<COLORREF, N>& colors, BYTE* bytes) {
    for (size_t i = 0; i < N; ++i) {
        // RGB(255, 251, 240) is stored as the bytes 255, 251, 240, 0.
        for (int b = 0; b < 4; ++b) bytes[i * 4 + b] = static_cast<BYTE>(colors[i] >> (8 * b));
    }
}

template <size_t N>
void bytesToColors(const BYTE* bytes, std::array<COLORREF, N>& colors) {
    for (size_t i = 0; i < N; ++i) {
        COLORREF value = 0;
        // Widened before the shift, because moving a byte up by 24 bits could overflow an int.
        for (int b = 0; b < 4; ++b) value |= static_cast<COLORREF>(bytes[i * 4 + b]) << (8 * b);
        colors[i] = value;
    }
}

template <size_t N>
void readColors(Settings& key, const char* name, std::array<COLORREF, N>& colors) {
    BYTE current[N * 4];
    BYTE read[N * 4];
    colorsToBytes(colors, current);
    // The colours in memory are passed as the fallback, so decoding them afterwards changes
    // nothing when no usable value is stored.
    key.readBytes(name, read, sizeof read, current);
    bytesToColors(read, colors);
}

template <size_t N>
void writeColors(Settings& key, const char* name, const std::array<COLORREF, N>& colors) {
    BYTE bytes[N * 4];
    colorsToBytes(colors, bytes);
    key.writeBytes(name, bytes, sizeof bytes);
}

}  // namespace

// The table is a static inside the function, so it is built on first call, whatever the order of
// static initialisation.
std::array<COLORREF, ColorPalette::kCells> ColorPalette::colors = ColorPalette::builtInColors();
std::array<BYTE, ColorPalette::kCells> ColorPalette::ages = ColorPalette::builtInAges();
std::array<COLORREF, ColorPalette::kCustom> ColorPalette::custom = [] {
    std::array<COLORREF, kCustom> white;
    white.fill(RGB(255, 255, 255));
    return white;
}();

const std::array<COLORREF, ColorPalette::kCells>& ColorPalette::builtInColors() {
    static const std::array<COLORREF, kCells> table = {
        RGB(0, 0, 0),       RGB(128, 0, 0),     RGB(0, 128, 0),     RGB(128, 128, 0),
        RGB(0, 0, 128),     RGB(128, 0, 128),   RGB(0, 128, 128),   RGB(192, 192, 192),
        RGB(192, 220, 192), RGB(166, 202, 240), RGB(255, 251, 240), RGB(160, 160, 164),
        RGB(128, 128, 128), RGB(255, 0, 0),     RGB(0, 255, 0),     RGB(255, 255, 0),
        RGB(0, 0, 255),     RGB(255, 0, 255),   RGB(0, 255, 255),   RGB(255, 255, 255)};
    return table;
}

const std::array<BYTE, ColorPalette::kCells>& ColorPalette::builtInAges() {
    // Ages rise towards the middle cells, so those give way first: the first new colour replaces
    // cell 10, the next one cell 9.
    static const std::array<BYTE, kCells> table = {1,  3,  5,  7,  9,  11, 13, 15, 17, 19,
                                                   20, 18, 16, 14, 12, 10, 8,  6,  4,  2};
    return table;
}

void ColorPalette::reset() {
    colors = builtInColors();
    ages = builtInAges();
    custom.fill(RGB(255, 255, 255));
}

bool ColorPalette::isPermutation(const std::array<BYTE, kCells>& candidate) {
    bool seen[kCells + 1] = {};
    for (BYTE age : candidate) {
        // The range is checked before age is used as an index. Twenty values from 1 to 20 with no
        // repeat must include each of them, so no further test is needed.
        if (age < 1 || age > kCells || seen[age])
            return false;
        seen[age] = true;
    }
    return true;
}

void ColorPalette::load() {
    Settings key;
    readColors(key, settings::kColorPickerTable, colors);
    // Read into a separate array so that a bad value never reaches ages. The colours read above
    // are kept even if the ages are refused.
    std::array<BYTE, kCells> read{};
    key.readBytes(settings::kColorPickerMRU, read.data(), kCells, ages.data());
    if (isPermutation(read)) {
        ages = read;
    } else {
        // "Other..." relies on exactly one cell of age 20.
        logger.write("ColorPickerMRU is not a permutation of 1 to 20; the built-in ages are used");
        ages = builtInAges();
    }
}

void ColorPalette::save() {
    Settings key;
    writeColors(key, settings::kColorPickerTable, colors);
    key.writeBytes(settings::kColorPickerMRU, ages.data(), kCells);
}

// The custom colours have their own load and save; the palette's pair does not touch them.
void ColorPalette::loadCustom() {
    Settings key;
    readColors(key, settings::kColorPickerCustom, custom);
}

void ColorPalette::saveCustom() {
    Settings key;
    writeColors(key, settings::kColorPickerCustom, custom);
}

// Only cells younger than this one grow older: touching the third of ages 1, 2, 3, 4 gives 2, 3,
// 1, 4. Touching the latest cell changes nothing.
void ColorPalette::touch(int cell) {
    if (cell < 0 || cell >= kCells)
        return;
    const BYTE age = ages[cell];
    for (BYTE& other : ages) {
        if (other < age)
            ++other;
    }
    ages[cell] = 1;
}

int ColorPalette::find(COLORREF c) {
    for (int i = 0; i < kCells; ++i) {
        if (colors[i] == c)
            return i;
    }
    return -1;
}

// A colour already present keeps its cell and only becomes the latest, so choosing it again costs
// no other colour its place.
int ColorPalette::choose(COLORREF c) {
    int cell = find(c);
    if (cell < 0) {
        for (int i = 0; i < kCells && cell < 0; ++i) {
            if (ages[i] == kCells)
                cell = i;
        }
        if (cell < 0)
            cell = 0;  // unreachable while the ages are a permutation
        colors[cell] = c;
    }
    touch(cell);
    return cell;
}
