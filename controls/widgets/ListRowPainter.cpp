#include "controls/widgets/ListRowPainter.h"

#include <QFontMetrics>
#include <QPainter>
#include <QPolygonF>
#include <algorithm>
#include <cstdlib>

#include "controls/widgets/ListRowModel.h"
#include "controls/window/WinMapping.h"

namespace {

// Below this sum of channel differences a text colour is taken as lost on its background.
constexpr int kMinTextContrast = 96;

bool showsOn(COLORREF text, COLORREF background) {
    return std::abs(GetRValue(text) - GetRValue(background)) +
               std::abs(GetGValue(text) - GetGValue(background)) +
               std::abs(GetBValue(text) - GetBValue(background)) >=
           kMinTextContrast;
}

}  // namespace

COLORREF ListRowPainter::background(ListRowState state) const {
    if (!state.selected)
        return colours_.bgNormal;
    return state.focused ? colours_.bgSel : colours_.bgHigh;
}

COLORREF ListRowPainter::textColour(ListRowState state) const {
    if (state.selected)
        return state.focused ? colours_.fgSel : colours_.fgHigh;
    if (state.playing && showsOn(colours_.fgHigh, colours_.bgNormal))
        return colours_.fgHigh;
    return colours_.fgNormal;
}

QRect ListRowPainter::markRect(const QRect& textRect, const QFontMetrics& metrics) {
    const int cap = std::max(1, metrics.capHeight());
    // An odd height puts the tip on a whole pixel.
    const int height = std::max(5, cap * 4 / 5) | 1;
    const int width = (height * 7 + 4) / 8;
    const int middle = textRect.top() + metrics.ascent() - (cap + 1) / 2;
    return QRect(textRect.left() + 1, middle - height / 2, width, height);
}

void ListRowPainter::paintBlank(QPainter& dc, const QRect& rect, bool selected) const {
    dc.fillRect(rect.adjusted(0, 0, 1, 0), toQColor(selected ? colours_.bgSel : colours_.bgNormal));
}

void ListRowPainter::paint(QPainter& dc, const QRect& rect, const QString& text,
                           ListRowState state) const {
    const QRect widened = rect.adjusted(0, 0, 1, 0);
    dc.fillRect(widened, toQColor(background(state)));
    const QColor ink = toQColor(textColour(state));
    QRect textRect = widened.adjusted(1, 1 + lead_, -1, -1);
    const QFontMetrics metrics = dc.fontMetrics();
    if (state.playing) {
        const QRect mark = markRect(textRect, metrics);
        const QPolygonF triangle(
            {QPointF(mark.left(), mark.top()),
             QPointF(mark.left() + mark.width(), mark.top() + mark.height() / 2.0),
             QPointF(mark.left(), mark.top() + mark.height())});
        dc.save();
        dc.setRenderHint(QPainter::Antialiasing);
        dc.setPen(Qt::NoPen);
        dc.setBrush(ink);
        dc.drawPolygon(triangle);
        dc.restore();
        textRect.setLeft(mark.right() + 1 + std::max(3, mark.height() / 2));
    }
    dc.setPen(ink);
    const QString line = metrics.elidedText(text, Qt::ElideRight, textRect.width());
    // On the row font's own baseline: laid out in a box, a row holding characters from a
    // taller fallback font (CJK) would sink by the difference and lose its lower part.
    dc.drawText(QPoint(textRect.left(), textRect.top() + metrics.ascent()), line);
}

int ListRowPainter::widestText(const ListRowModel& rows, const QFontMetrics& metrics) {
    int widest = 0;
    for (int row = 0; row < rows.count(); ++row) {
        const std::string_view text = rows.text(row);
        widest = std::max(widest, metrics.horizontalAdvance(QString::fromUtf8(
                                      text.data(), static_cast<qsizetype>(text.size()))));
    }
    return widest;
}

int ListRowPainter::rowWidthFor(const ListRowModel& rows, const QFontMetrics& metrics) {
    // A pixel of margin each side, and the play mark's room as paint() leaves it.
    return widestText(rows, metrics) + 4 + metrics.height();
}
