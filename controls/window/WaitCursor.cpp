/*
 * Pushes Qt's busy cursor on construction and pops it on destruction.
 */
#include "controls/window/WaitCursor.h"

#include <QApplication>

WaitCursor::WaitCursor() {
    QApplication::setOverrideCursor(Qt::WaitCursor);
}

WaitCursor::~WaitCursor() {
    QApplication::restoreOverrideCursor();
}
