// The shape of a picture without one colour: for each row, the runs of pixels that differ
// from the key colour, as one-pixel-high rectangles. Skinned windows are cut to it so that
// key-coloured pixels let the desktop show through.
#pragma once

#include <QImage>
#include <QRegion>

#include "platform/WinTypes.h"

QRegion keyedRegion(const QImage& picture, COLORREF key);
