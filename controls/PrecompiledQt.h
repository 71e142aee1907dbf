// The Qt Widgets headers that nearly every file of the window layers (controls/, remote/,
// player/) includes, compiled once for each of their libraries: parsing them is most of what
// such a file costs to compile. Only headers that change with the system belong here.
#pragma once

#include <QApplication>
#include <QDialog>
#include <QImage>
#include <QLabel>
#include <QLineEdit>
#include <QPainter>
#include <QPushButton>
#include <QTimer>
#include <QWidget>

#include <functional>
#include <memory>
#include <string>
#include <vector>
