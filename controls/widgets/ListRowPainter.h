// One row of a skinned list painted: its background and its text in the colour pair of the
// row's state, the text cut with an ellipsis where the row is too narrow. The entry that plays
// shows a small play mark before its text, in the row's text colour; while it is not selected
// its text takes the skin's high text colour (ColorFgHigh), so that it stands out from the
// rows around it without looking like the selection. A selected row keeps the selection's
// colours whether it plays or not. No state of its own beyond the colours it is given.
#pragma once

#include <QRect>
#include <QString>

#include "platform/WinTypes.h"

class ListRowModel;
class QFontMetrics;
class QPainter;

// The list colours of a skin: normal rows; selected rows while the list has no focus (the
// "high" pair); selected rows while it has the focus.
struct ListRowColours {
    COLORREF bgNormal = 0;
    COLORREF fgNormal = 0;
    COLORREF bgHigh = 0;
    COLORREF fgHigh = 0;
    COLORREF bgSel = 0;
    COLORREF fgSel = 0;
};

struct ListRowState {
    bool selected = false;
    bool focused = false;  // the list has the focus
    bool playing = false;
};

class ListRowPainter {
public:
    // The colours outlive the painter. The text stands lead pixels lower in its row than its
    // one-pixel margin puts it.
    explicit ListRowPainter(const ListRowColours& colours, int lead = 0)
        : colours_(colours), lead_(lead) {}

    // rect is the row's area; the painter's font is the row font.
    void paint(QPainter& dc, const QRect& rect, const QString& text, ListRowState state) const;
    // A row without an entry: its background only.
    void paintBlank(QPainter& dc, const QRect& rect, bool selected) const;

    COLORREF background(ListRowState state) const;
    // The playing row's text colour: the high text colour, or the normal one where the high
    // colour would hardly show on the normal background.
    COLORREF textColour(ListRowState state) const;
    // Where the play mark goes in a row whose text area is textRect.
    static QRect markRect(const QRect& textRect, const QFontMetrics& metrics);
    // The width the widest of rows' texts takes, and a row needs to show it whole (with the
    // margins and the room of a play mark), in the row font.
    static int widestText(const ListRowModel& rows, const QFontMetrics& metrics);
    static int rowWidthFor(const ListRowModel& rows, const QFontMetrics& metrics);

private:
    const ListRowColours& colours_;
    int lead_;
};
