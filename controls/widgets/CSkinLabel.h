// The one-line text label of the skinned windows. It draws its text itself, off screen, in its
// own font and colours, optionally inside two 3-D frames and optionally laid over a copy of the
// skin picture behind it with one colour see-through. A text too wide for the label scrolls
// when the owner has set scrollEnabled: after a pause of about 3 seconds it moves left 3 pixels
// every 100 ms on window timer 8 and wraps round with a gap of 30 blanks.
//
// Every paint builds the label's image (paintImage) and draws it in one transfer; painting also
// moves the scroll state on (wrap, stop, start), so an image is only made when one is shown.
// A text is measured in runs, only as far as a paint needs, and a paint draws only the runs
// that can be seen, so a megabyte of text neither stalls the timer nor the window.
//
// User-interface thread only.
#pragma once

#include <QFont>
#include <QImage>
#include <QString>
#include <QWidget>
#include <cstdint>
#include <functional>
#include <vector>

#include "controls/window/CWnd.h"
#include "platform/CString.h"
#include "platform/WinTypes.h"

class QPainter;

class CSkinLabel : public QWidget, public CWnd {
    Q_OBJECT

public:
    // The text formats of the drawing flags (drawWithFormat, drawFormat).
    static constexpr UINT DT_CENTER = 0x0001;
    static constexpr UINT DT_RIGHT = 0x0002;
    static constexpr UINT DT_VCENTER = 0x0004;
    static constexpr UINT DT_SINGLELINE = 0x0020;
    static constexpr UINT DT_MODIFYSTRING = 0x00010000;
    static constexpr UINT DT_END_ELLIPSIS = 0x00008000;
    static constexpr UINT DT_PATH_ELLIPSIS = 0x00004000;
    // The progress dialog's lines: one line, a long path shortened in the middle.
    static constexpr UINT kPathFormat = DT_SINGLELINE | DT_PATH_ELLIPSIS | DT_MODIFYSTRING;

    static constexpr int kScrollStep = 3;       // pixels a tick
    static constexpr UINT kScrollPeriod = 100;  // milliseconds between ticks
    static constexpr int kScrollPause = 3;      // seconds before the first move
    static constexpr int kWrapBlanks = 30;      // blanks between the two copies of a scrolling text

    explicit CSkinLabel(QWidget* parent = nullptr);
    ~CSkinLabel() override;

    // Stores the text and its alignment (0 left, 1 centred, 2 right), restarts the scrolling
    // when scrollEnabled, and redraws at once.
    void setText(const CString& text, int align);
    void getText(CString& out) const { out = text; }

    // -1 as text or background colour stands for the desktop's button text or button colour.
    // Drops the background copy; does not redraw.
    void setColors(COLORREF text, COLORREF background, COLORREF innerTopLeft,
                   COLORREF innerBottomRight, COLORREF outerTopLeft, COLORREF outerBottomRight,
                   BOOL frame);
    void setTextColor(COLORREF colour);
    void setBackColor(COLORREF colour);

    // Lays the label over the piece of picture at (place->left, place->top) of the label's
    // size; pixels of the label's own image in key let that piece show. The owner passes its
    // composed client background and the label's rectangle in its client coordinates.
    void setBackgroundFrom(const QImage* picture, const RECT* place, COLORREF key);

    // Null does nothing and gives 0; otherwise the label's font becomes the LOGFONT's and
    // lineHeight |lfHeight| + 3; 1.
    int setFont(const LOGFONT* font);
    void setFontFrom(const QFont* font);
    // The font the widget has now (inherited from its parent unless set) becomes the label's.
    void useParentFont();
    // The size of text in the label's font.
    SIZE textExtent(const CString& text) const;

    // Switches the drawing flags to the path drawing (on) or back to plain drawing (off).
    void setPathDrawing(BOOL on);

    // The label's client image, built as a paint builds it (and moving the scroll state on).
    QImage paintImage();

    // text shortened in its middle until it measures at most width: as much as possible of
    // its last '/' part is kept, and "..." stands for what is left out before it. A text
    // without '/' loses its middle. Returned unchanged when it fits.
    static QString pathEllipsis(const QString& text, int width,
                                const std::function<int(const QString&)>& measure);

    // The owner's switches, set before the first setText.
    BOOL scrollEnabled = FALSE;
    // The drawing flags: with drawWithFormat the text is drawn in the text area with the DT_
    // format bits of drawFormat (alignment, vertical centre, end or path ellipsis) instead of
    // at its text position, and never scrolls.
    BOOL drawWithFormat = FALSE;
    UINT drawFormat = 0;

    int getLineHeight() const { return lineHeight; }
    int getOffsetX() const { return offsetX; }
    int getOffsetY() const { return offsetY; }
    BOOL isScrolling() const { return scrolling; }
    BOOL isTooWide() const { return textTooWide; }
    BOOL hasFrame() const { return frame; }
    COLORREF getTextColor() const { return textColor; }
    COLORREF getBackColor() const { return backColor; }
    const QFont& labelFont() const { return font_; }
    // lead followed by name, the name shortened in its middle (with an ellipsis) as far as
    // the whole must be to fit the label's width in its font.
    CString fitted(const CString& lead, const CString& name) const;

protected:
    void paintEvent(QPaintEvent* event) override;
    void changeEvent(QEvent* event) override;
    void onTimer(UINT_PTR id) override;
    void startScroll();

private:
    // The text's runs measured so far, from its start: a long text is measured only as far as
    // a paint needs to see, so a megabyte of text costs no more than the part shown.
    struct Runs {
        std::vector<qsizetype> ends;  // where each measured run ends in the text
        std::vector<int> widths;
        int64_t width = 0;  // of the runs measured so far
        bool complete = false;
    };
    // Measures on until the width measured exceeds limit or the text is done; returns the
    // width measured, which is the text's whole width once it is no more than limit.
    int64_t measureUntil(int64_t limit) const;
    QFont drawingFont() const { return ownFont_ ? font_ : font(); }
    void invalidateMeasure() {
        runs_ = Runs();
        formattedWidth_ = -1;
    }
    void drawRun(QPainter& painter, int x, int y, int clipRight) const;
    void drawLine(QPainter& painter, const QFont& font, int areaWidth, int clipRight);
    void drawFormatted(QPainter& painter, const QRect& area) const;
    void redrawNow();
    void stopScroll();

    CString text;
    int align = 0;
    COLORREF textColor;
    COLORREF backColor;
    COLORREF innerTopLeft = 0;
    COLORREF innerBottomRight = 0;
    COLORREF outerTopLeft = 0;
    COLORREF outerBottomRight = 0;
    BOOL frame = FALSE;
    QFont font_;
    bool ownFont_ = false;
    int lineHeight = 0;
    BOOL skinBackground = FALSE;
    QImage backgroundCopy_;  // null while absent
    COLORREF skinKey = 0;
    int offsetX = 4;
    int offsetY = 2;
    BOOL textTooWide = FALSE;
    BOOL scrolling = FALSE;
    int64_t scrollStart = 0;
    bool scrollStartSet_ = false;

    QString qtext_;
    mutable Runs runs_;
    // The shortened text of the drawing flags and the width it was made for (-1: none).
    mutable QString formatted_;
    mutable int formattedWidth_ = -1;
};
