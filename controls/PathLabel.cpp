#include "controls/PathLabel.h"

#include <QFontMetrics>
#include <QPainter>

PathLabel::PathLabel(QWidget* parent) : QFrame(parent) {}

void PathLabel::setText(const QString& text) {
    if (text == text_)
        return;
    text_ = text;
    update();
}

QString PathLabel::shownText() const {
    return fontMetrics().elidedText(text_, Qt::ElideMiddle, contentsRect().width());
}

void PathLabel::paintEvent(QPaintEvent* event) {
    QFrame::paintEvent(event);
    QPainter painter(this);
    painter.setPen(palette().color(foregroundRole()));
    painter.drawText(contentsRect(), Qt::AlignLeft | Qt::AlignVCenter | Qt::TextSingleLine,
                     shownText());
}
