/*
 * Sizes a tooltip-style window to the face name and paints the name centred in it.
 */
#include "controls/widgets/CFontPreview.h"

#include <QFontMetrics>
#include <QPainter>

CFontPreview::CFontPreview(QWidget* parent)
    : QWidget(parent, Qt::ToolTip | Qt::FramelessWindowHint) {
    setAttribute(Qt::WA_ShowWithoutActivating);
}

void CFontPreview::showFont(const QPoint& at, const QString& face) {
    if (face == face_ && isVisible())
        return;
    face_ = face;
    font_ = QFont(face);
    font_.setPixelSize(18);
    const QSize text = QFontMetrics(font_).size(Qt::TextSingleLine, face);
    // The 8 extra pixels leave 4 on every side of the centred text.
    setGeometry(at.x(), at.y(), text.width() + 8, text.height() + 8);
    show();
    raise();
    update();
}

void CFontPreview::paintEvent(QPaintEvent*) {
    QPainter painter(this);
    painter.fillRect(rect(), palette().toolTipBase());
    painter.setPen(Qt::black);
    // A one-pixel pen draws one pixel beyond the rectangle's width and height, hence the
    // shrinking.
    painter.drawRect(rect().adjusted(0, 0, -1, -1));
    painter.setPen(palette().toolTipText().color());
    painter.setFont(font_);
    painter.drawText(rect(), Qt::AlignCenter, face_);
}
