/*
 * Paints a colour swatch button and turns clicks into a choice from the shared palette. A click
 * hands the current colour to the pop-up and runs it modally; finishPopup then turns the result
 * code into a palette cell, taking a colour from pickOther when asked. Cell indexes are the common
 * currency: the button's colour is read back from ColorPalette, which is saved before colorChosen
 * is emitted.
 */
#include "controls/widgets/CColorButton.h"

#include <QColorDialog>
#include <QPainter>
#include <QStyleOptionButton>
#include <QStylePainter>

#include "controls/widgets/ColorPalette.h"
#include "controls/window/WinMapping.h"

CColorButton::CColorButton(QWidget* parent) : QPushButton(parent), popup_(this) {
    // Keeps the button from becoming its dialog's default button when it gains focus.
    setAutoDefault(false);
    setFixedSize(sizeHint());
    ColorPalette::load();
    // QColorDialog's custom colours are shared by the whole program, so they are filled from the
    // palette first. They are copied back and saved only after a valid pick; Cancel leaves the
    // palette's custom colours as loaded.
    pickOther = [](const QColor& initial, QWidget* owner) {
        ColorPalette::loadCustom();
        for (int i = 0; i < ColorPalette::kCustom; ++i)
            QColorDialog::setCustomColor(i, toQColor(ColorPalette::custom[i]));
        const QColor picked = QColorDialog::getColor(initial, owner, "Choose Color");
        if (picked.isValid()) {
            for (int i = 0; i < ColorPalette::kCustom; ++i)
                ColorPalette::custom[i] = toColorRef(QColorDialog::customColor(i));
            ColorPalette::saveCustom();
        }
        return picked;
    };
    connect(this, &QPushButton::clicked, this, &CColorButton::onClicked);
}

QSize CColorButton::sizeHint() const {
    return QSize(dluX(24) + 8, dluY(12) + 4);
}

void CColorButton::onClicked() {
    popup_.setCurrentColor(color);
    finishPopup(popup_.run(QRect(mapToGlobal(QPoint(0, 0)), size())));
}

void CColorButton::finishPopup(int code) {
    // Stays -1 when the pop-up or the colour dialog is cancelled, and the range check below then
    // returns without a change or signal.
    int cell = -1;
    if (code == QDialog::Accepted) {
        cell = popup_.chosenIndex();
    } else if (code == CColorPopup::kOtherCode && pickOther) {
        const QColor picked = pickOther(toQColor(color), this);
        if (picked.isValid())
            cell = ColorPalette::choose(toColorRef(picked));
    }
    if (cell < 0 || cell >= ColorPalette::kCells)
        return;
    color = ColorPalette::colors[cell];
    update();
    ColorPalette::save();
    emit colorChosen();
}

void CColorButton::paintEvent(QPaintEvent*) {
    QStylePainter painter(this);
    QStyleOptionButton option;
    initStyleOption(&option);
    option.text.clear();
    painter.drawControl(QStyle::CE_PushButton, option);
    const QRect r = rect();
    const int shift = isDown() ? 1 : 0;
    // The drop-down arrow right of a separator, and the swatch left of it.
    const int arrowX = r.right() - 9 + shift;
    const int middle = r.height() / 2 + shift;
    painter.setPen(isEnabled() ? Qt::black : Qt::gray);
    // The arrow is stacked from rows of 5, 3 and 1 pixels, as drawLine includes both ends.
    painter.drawLine(arrowX - 4, middle - 1, arrowX, middle - 1);
    painter.drawLine(arrowX - 3, middle, arrowX - 1, middle);
    painter.drawPoint(arrowX - 2, middle + 1);
    painter.setPen(QColor(128, 128, 128));
    painter.drawLine(r.right() - 14 + shift, 4 + shift, r.right() - 14 + shift,
                     r.bottom() - 4 + shift);
    if (isEnabled()) {
        // For a 60 wide button the swatch covers 5 to 41 and the separator stands at 45.
        const QRect swatch(5 + shift, 4 + shift, r.width() - 23, r.height() - 8);
        painter.setPen(Qt::black);
        painter.setBrush(toQColor(color));
        // A one-pixel outline extends drawRect by a pixel to the right and below, hence the -1.
        painter.drawRect(swatch.adjusted(0, 0, -1, -1));
    }
}
