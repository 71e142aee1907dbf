// Drives a dialog by the keyboard the way a person does: shown and active, keys pressed on
// whatever has the focus. tabWalk presses Tab round the dialog and tells which controls the
// focus stopped at; expectReadingOrder checks such a walk against where the controls stand.
#pragma once

#include <gtest/gtest.h>

#include <QApplication>
#include <QRadioButton>
#include <QTest>
#include <QWidget>
#include <string>
#include <vector>

#include "controls/window/FocusFrame.h"
#include "controls/window/KeyboardDialog.h"

namespace keywalk {

inline void showActive(QWidget& dialog) {
    dialog.show();
    QApplication::setActiveWindow(&dialog);
    ASSERT_TRUE(QTest::qWaitForWindowActive(&dialog, 20000)) << "the dialog never became active";
}

// The control a focused widget stands for: itself, or the compound control it is a part of
// (the field of a spin box or an editable combo box).
inline QWidget* stopOf(QWidget* focused, const std::vector<QWidget*>& stops) {
    for (QWidget* up = focused; up; up = up->parentWidget()) {
        for (QWidget* stop : stops) {
            if (stop == up)
                return stop;
        }
    }
    return focused;
}

inline QRect placeOf(QWidget* control, QWidget& dialog) {
    return QRect(control->mapTo(&dialog, QPoint(0, 0)), control->size());
}

inline std::string describe(QWidget* control, QWidget& dialog) {
    if (!control)
        return "(none)";
    const QRect r = placeOf(control, dialog);
    return std::string(control->metaObject()->className()) + " '" +
           control->objectName().toStdString() + "' at " + std::to_string(r.x()) + "," +
           std::to_string(r.y());
}

// Presses the key on the focused control and gives the key's effects a turn of the loop.
inline void press(QWidget& dialog, int key, Qt::KeyboardModifiers modifiers = Qt::NoModifier) {
    QWidget* focused = dialog.focusWidget() ? dialog.focusWidget() : &dialog;
    QTest::keyClick(focused, static_cast<Qt::Key>(key), modifiers);
    QApplication::processEvents();
}

// The controls Tab stops at now, in reading order.
inline std::vector<QWidget*> enabledStops(QWidget& dialog) {
    std::vector<QWidget*> stops;
    for (QWidget* control : KeyboardDialog::readingOrder(&dialog)) {
        if (KeyboardDialog::takesTab(control))
            stops.push_back(control);
    }
    return stops;
}

// From the first control in reading order, Tab pressed once for each stop and once more.
inline std::vector<QWidget*> tabWalk(QWidget& dialog) {
    const std::vector<QWidget*> stops = enabledStops(dialog);
    std::vector<QWidget*> walked;
    if (stops.empty())
        return walked;
    stops.front()->setFocus(Qt::TabFocusReason);
    for (size_t i = 0; i <= stops.size(); ++i) {
        walked.push_back(stopOf(dialog.focusWidget(), stops));
        press(dialog, Qt::Key_Tab);
    }
    return walked;
}

// Tab visits every control once, each below the one before or right of it on the same line,
// and comes back to the first.
inline void expectReadingOrder(QWidget& dialog, size_t atLeast) {
    const std::vector<QWidget*> stops = enabledStops(dialog);
    ASSERT_GE(stops.size(), atLeast);
    const std::vector<QWidget*> walked = tabWalk(dialog);
    ASSERT_EQ(walked.size(), stops.size() + 1);
    EXPECT_EQ(walked.back(), walked.front()) << "Tab goes round";
    for (size_t i = 0; i < stops.size(); ++i)
        EXPECT_EQ(walked[i], stops[i]) << "stop " << i << ": " << describe(walked[i], dialog)
                                       << " instead of " << describe(stops[i], dialog);
    for (size_t i = 1; i < stops.size(); ++i) {
        const QRect a = placeOf(walked[i - 1], dialog);
        const QRect b = placeOf(walked[i], dialog);
        const bool sameLine = (a.center().y() >= b.top() && a.center().y() <= b.bottom()) ||
                              (b.center().y() >= a.top() && b.center().y() <= a.bottom());
        EXPECT_TRUE(sameLine ? b.left() > a.left() || b.top() > a.top() : b.top() > a.top())
            << describe(walked[i - 1], dialog) << " then " << describe(walked[i], dialog);
    }
}

// Whether the focus frame's band shows just outside the control's left and top edges.
inline bool framed(QWidget& dialog, QWidget* control) {
    const QImage picture = dialog.grab().toImage();
    const QRect r = placeOf(control, dialog);
    for (const QPoint at : {QPoint(r.left() - 2, r.center().y()), QPoint(r.center().x(), r.top() - 2)}) {
        if (!picture.rect().contains(at) || picture.pixelColor(at) != FocusFrame::kBand)
            return false;
    }
    return true;
}

}  // namespace keywalk

