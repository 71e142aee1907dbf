#include "controls/widgets/CSkinLabel.h"

#include <QApplication>
#include <QEvent>
#include <QFontMetrics>
#include <QPainter>
#include <QPalette>
#include <algorithm>
#include <climits>
#include <cstdlib>
#include <ctime>

#include "controls/window/AppMessages.h"
#include "controls/window/ManualClock.h"
#include "controls/window/SkinBlit.h"
#include "controls/window/WinMapping.h"

namespace {

// A paint measures and draws a text in runs of this many characters, so that only the runs
// that can be seen are laid out.
constexpr qsizetype kRunLength = 256;

constexpr COLORREF kSystemColour = static_cast<COLORREF>(-1);

// Whole seconds on the clock that also drives the window timers.
int64_t nowSeconds() {
    if (const ManualClock* clock = ManualClock::current())
        return clock->now() / 1000;
    return static_cast<int64_t>(std::time(nullptr));
}

COLORREF systemColour(QPalette::ColorRole role) {
    return toColorRef(QApplication::palette().color(QPalette::Active, role));
}

// The largest n in [0, limit] with fits(n), for a fits that holds up to some n and fails from
// there on. Grows the probe from small counts, so the cost follows the answer, not the limit.
qsizetype largestFitting(qsizetype limit, const std::function<bool(qsizetype)>& fits) {
    if (limit <= 0 || !fits(1))
        return 0;
    qsizetype good = 1;
    qsizetype probe = 2;
    while (probe <= limit && fits(probe)) {
        good = probe;
        probe *= 2;
    }
    qsizetype bad = std::min(probe, limit + 1);
    while (bad - good > 1) {
        const qsizetype middle = good + (bad - good) / 2;
        if (fits(middle))
            good = middle;
        else
            bad = middle;
    }
    return good;
}

// The end of the run that starts at start; a surrogate pair is never cut.
qsizetype runEnd(const QString& text, qsizetype start) {
    qsizetype end = std::min(text.size(), start + kRunLength);
    if (end < text.size() && text.at(end - 1).isHighSurrogate())
        ++end;
    return end;
}

// The width of text, measured run by run and only until it exceeds limit: exact when it is
// at most limit, else some width above it.
int widthUpTo(const QFontMetrics& metrics, const QString& text, int limit) {
    int64_t width = 0;
    for (qsizetype start = 0; start < text.size() && width <= limit;) {
        const qsizetype end = runEnd(text, start);
        width += metrics.horizontalAdvance(text.mid(start, end - start));
        start = end;
    }
    return static_cast<int>(std::min<int64_t>(width, INT_MAX));
}

// Keeps a surrogate pair together when a text is cut after count characters.
qsizetype wholeCharacters(const QString& text, qsizetype count) {
    if (count > 0 && count < text.size() && text.at(count - 1).isHighSurrogate())
        return count - 1;
    return count;
}

void draw3dRect(QPainter& painter, const QRect& rect, COLORREF topLeft, COLORREF bottomRight) {
    const int x = rect.x();
    const int y = rect.y();
    const int cx = rect.width();
    const int cy = rect.height();
    painter.fillRect(x, y, cx - 1, 1, toQColor(topLeft));
    painter.fillRect(x, y, 1, cy - 1, toQColor(topLeft));
    painter.fillRect(x + cx - 1, y, 1, cy, toQColor(bottomRight));
    painter.fillRect(x, y + cy - 1, cx, 1, toQColor(bottomRight));
}

}  // namespace

CSkinLabel::CSkinLabel(QWidget* parent)
    : QWidget(parent),
      CWnd(this),
      textColor(systemColour(QPalette::ButtonText)),
      backColor(systemColour(QPalette::Button)) {}

CSkinLabel::~CSkinLabel() = default;

void CSkinLabel::setText(const CString& newText, int newAlign) {
    text = newText;
    align = newAlign;
    qtext_ = toQString(text);
    invalidateMeasure();
    if (scrollEnabled)
        startScroll();
    redrawNow();
}

void CSkinLabel::setColors(COLORREF textColour, COLORREF background, COLORREF innerTL,
                           COLORREF innerBR, COLORREF outerTL, COLORREF outerBR, BOOL withFrame) {
    setTextColor(textColour);
    setBackColor(background);
    innerTopLeft = innerTL;
    innerBottomRight = innerBR;
    outerTopLeft = outerTL;
    outerBottomRight = outerBR;
    frame = withFrame;
    backgroundCopy_ = QImage();
}

void CSkinLabel::setTextColor(COLORREF colour) {
    textColor = colour == kSystemColour ? systemColour(QPalette::ButtonText) : colour;
}

void CSkinLabel::setBackColor(COLORREF colour) {
    backColor = colour == kSystemColour ? systemColour(QPalette::Button) : colour;
}

void CSkinLabel::setBackgroundFrom(const QImage* picture, const RECT* place, COLORREF key) {
    skinKey = key;
    skinBackground = TRUE;
    if (!picture || picture->isNull() || !place) {
        backgroundCopy_ = QImage();
        return;
    }
    // Parts of the label beyond the picture stay black, as beyond a memory bitmap.
    backgroundCopy_ = picture->convertToFormat(QImage::Format_RGB32)
                          .copy(QRect(place->left, place->top, width(), height()));
}

int CSkinLabel::setFont(const LOGFONT* logFont) {
    if (!logFont)
        return 0;
    font_ = fontFromLogFont(*logFont);
    ownFont_ = true;
    lineHeight = lineHeightOf(*logFont, font_);
    invalidateMeasure();
    QWidget::setFont(font_);
    update();
    return 1;
}

void CSkinLabel::setFontFrom(const QFont* qfont) {
    if (!qfont)
        return;
    const LOGFONT logFont = logFontFromFont(*qfont);
    setFont(&logFont);
}

void CSkinLabel::useParentFont() {
    font_ = font();
    ownFont_ = true;
    lineHeight = lineHeightOf(logFontFromFont(font_), font_);
    invalidateMeasure();
}

SIZE CSkinLabel::textExtent(const CString& sample) const {
    const QFontMetrics metrics(drawingFont());
    SIZE size;
    size.cx = metrics.horizontalAdvance(toQString(sample));
    size.cy = metrics.height();
    return size;
}

void CSkinLabel::setPathDrawing(BOOL on) {
    drawWithFormat = on;
    drawFormat = on ? kPathFormat : 0;
    invalidateMeasure();
}

void CSkinLabel::startScroll() {
    offsetX = 4;
    KillTimer(kTimerMarquee);
    SetTimer(kTimerMarquee, kScrollPeriod);
    scrolling = TRUE;
    scrollStart = nowSeconds();
    scrollStartSet_ = true;
}

void CSkinLabel::stopScroll() {
    scrolling = FALSE;
    KillTimer(kTimerMarquee);
}

void CSkinLabel::onTimer(UINT_PTR id) {
    if (id != kTimerMarquee) {
        CWnd::onTimer(id);
        return;
    }
    if (scrollStartSet_ && nowSeconds() <= scrollStart + kScrollPause)
        return;
    offsetX -= kScrollStep;
    update();
}

int64_t CSkinLabel::measureUntil(int64_t limit) const {
    if (runs_.complete || runs_.width > limit)
        return runs_.width;
    const QFontMetrics metrics(drawingFont());
    qsizetype start = runs_.ends.empty() ? 0 : runs_.ends.back();
    while (start < qtext_.size() && runs_.width <= limit) {
        const qsizetype end = runEnd(qtext_, start);
        runs_.ends.push_back(end);
        runs_.widths.push_back(metrics.horizontalAdvance(qtext_.mid(start, end - start)));
        runs_.width += runs_.widths.back();
        start = end;
    }
    runs_.complete = start >= qtext_.size();
    return runs_.width;
}

void CSkinLabel::drawRun(QPainter& painter, int x, int y, int clipRight) const {
    const int baseline = y + QFontMetrics(painter.font()).ascent();
    int64_t left = x;
    qsizetype start = 0;
    for (size_t i = 0; left < clipRight; ++i) {
        if (i == runs_.widths.size()) {
            if (runs_.complete)
                break;
            measureUntil(runs_.width);
            if (i == runs_.widths.size())
                break;
        }
        const int64_t right = left + runs_.widths[i];
        if (right > 0)
            painter.drawText(QPoint(static_cast<int>(left), baseline),
                             qtext_.mid(start, runs_.ends[i] - start));
        start = runs_.ends[i];
        left = right;
    }
}

void CSkinLabel::drawFormatted(QPainter& painter, const QRect& area) const {
    int flags = Qt::TextSingleLine;
    if (drawFormat & DT_CENTER)
        flags |= Qt::AlignHCenter;
    else if (drawFormat & DT_RIGHT)
        flags |= Qt::AlignRight;
    else
        flags |= Qt::AlignLeft;
    flags |= (drawFormat & DT_VCENTER) ? Qt::AlignVCenter : Qt::AlignTop;

    const QFontMetrics metrics(painter.font());
    QString shown = qtext_;
    if (measureUntil(area.width()) > area.width()) {
        const bool shortened = drawFormat & (DT_PATH_ELLIPSIS | DT_END_ELLIPSIS);
        if (shortened && formattedWidth_ != area.width()) {
            const int limit = area.width() + 1;
            const auto measure = [&metrics, limit](const QString& s) {
                return widthUpTo(metrics, s, limit);
            };
            if (drawFormat & DT_PATH_ELLIPSIS) {
                formatted_ = pathEllipsis(qtext_, area.width(), measure);
            } else {
                const qsizetype kept = largestFitting(qtext_.size(), [&](qsizetype n) {
                    return measure(qtext_.left(wholeCharacters(qtext_, n)) + "...") <= area.width();
                });
                formatted_ = qtext_.left(wholeCharacters(qtext_, kept)) + "...";
            }
            formattedWidth_ = area.width();
        }
        if (shortened) {
            shown = formatted_;
        } else {
            // Too wide and not shortened: drawn from the left edge and cut at the right one.
            const int top = (flags & Qt::AlignVCenter)
                                ? area.top() + (area.height() - metrics.height()) / 2
                                : area.top();
            drawRun(painter, area.left(), top, area.right() + 1);
            return;
        }
    }
    painter.drawText(area, flags, shown);
}

CString CSkinLabel::fitted(const CString& lead, const CString& name) const {
    const QFontMetrics metrics(drawingFont());
    const QString front = toQString(lead);
    // The text starts 4 pixels in; as much is kept free at the right.
    const int room = std::max(0, width() - 8 - metrics.horizontalAdvance(front));
    return fromQString(front + metrics.elidedText(toQString(name), Qt::ElideMiddle, room));
}

QString CSkinLabel::pathEllipsis(const QString& text, int width,
                                 const std::function<int(const QString&)>& measure) {
    if (measure(text) <= width)
        return text;
    const QString ellipsis = QStringLiteral("...");
    const qsizetype separator = text.lastIndexOf(QLatin1Char('/'));
    if (separator < 0) {
        // Kept characters split between the two ends, the left end taking the odd one.
        auto shortened = [&](qsizetype kept) {
            const qsizetype left = wholeCharacters(text, (kept + 1) / 2);
            qsizetype right = kept / 2;
            if (right > 0 && text.at(text.size() - right).isLowSurrogate())
                --right;
            return text.left(left) + ellipsis + text.right(right);
        };
        const qsizetype kept = largestFitting(
            text.size() - 1, [&](qsizetype n) { return measure(shortened(n)) <= width; });
        return shortened(kept);
    }
    const QString tail = text.mid(separator);
    if (measure(ellipsis + tail) > width)
        return ellipsis + tail;
    const qsizetype kept = largestFitting(separator, [&](qsizetype n) {
        return measure(text.left(wholeCharacters(text, n)) + ellipsis + tail) <= width;
    });
    return text.left(wholeCharacters(text, kept)) + ellipsis + tail;
}

// One line of text at offsetX: placed by the alignment when it fits, scrolled (with a second
// copy after a gap) when it does not and scrolling is on.
void CSkinLabel::drawLine(QPainter& painter, const QFont& font, int areaWidth, int clipRight) {
    const int gap = QFontMetrics(font).horizontalAdvance(QString(kWrapBlanks, QLatin1Char(' ')));
    if (scrolling) {
        // offsetX <= -(text width), measuring no further than the text has moved.
        const int64_t moved = -int64_t{offsetX};
        if (textTooWide && moved > 0 && measureUntil(moved) <= moved)
            offsetX = gap;
        if (!textTooWide) {
            stopScroll();
            offsetX = 4;
        }
    }
    if (!scrolling && textTooWide && scrollEnabled)
        startScroll();
    if (!scrolling && !textTooWide) {
        const int textWidth = static_cast<int>(runs_.width);
        if (align == 1)
            offsetX = (areaWidth - textWidth) / 2;
        else if (align == 2)
            offsetX = std::max(0, areaWidth - textWidth);
    }
    drawRun(painter, offsetX, offsetY, clipRight);
    if (scrolling) {
        // The second copy follows the text and the gap; it shows only when the text ends
        // before the right edge.
        const int64_t room = int64_t{clipRight} - offsetX - gap;
        if (room > 0) {
            const int64_t textWidth = measureUntil(room);
            if (textWidth < room)
                drawRun(painter, static_cast<int>(offsetX + textWidth + gap), offsetY, clipRight);
        }
    }
}

QImage CSkinLabel::paintImage() {
    const int w = width();
    const int h = height();
    if (w <= 0 || h <= 0)
        return QImage();
    const QRect client(0, 0, w, h);
    const QRect area = frame ? QRect(2, 2, w - 2, h - 2) : client;
    const int areaWidth = area.width();

    // The window as the erase leaves it: the background colour.
    QImage window(w, h, QImage::Format_RGB32);
    window.fill(toQRgb(backColor));
    QImage memory(std::max(1, areaWidth), std::max(1, area.height()), QImage::Format_RGB32);
    memory.fill(toQRgb(backColor));

    if (frame) {
        QPainter framePainter(&window);
        draw3dRect(framePainter, client, outerTopLeft, outerBottomRight);
        draw3dRect(framePainter, client.adjusted(1, 1, -1, -1), innerTopLeft, innerBottomRight);
    }

    const bool overSkin = skinBackground && !backgroundCopy_.isNull();
    if (!qtext_.isEmpty()) {
        QPainter painter(&memory);
        QFont drawFont = drawingFont();
        // Key-colour composition needs whole pixels: a blended edge would be neither text nor
        // see-through.
        if (overSkin)
            drawFont.setStyleStrategy(QFont::NoAntialias);
        painter.setFont(drawFont);
        painter.setPen(toQColor(textColor));

        textTooWide = measureUntil(areaWidth) > areaWidth;
        if (drawWithFormat) {
            if (scrolling)
                stopScroll();
            drawFormatted(painter, area.intersected(QRect(0, 0, memory.width(), memory.height())));
        } else {
            drawLine(painter, drawFont, areaWidth, memory.width());
        }
    } else if (scrolling) {
        stopScroll();
    }

    if (overSkin) {
        QImage composed = backgroundCopy_;
        if (composed.size() != client.size())
            composed = composed.copy(client);
        DrawSkinBitmap(composed, &memory, 0, 0, memory.width(), memory.height(), memory.width(),
                       memory.height(), SkinLayer::kCopy, TRUE, skinKey, 0);
        return composed;
    }
    // Only the part of the text area the memory image covers reaches the window, so frame
    // lines on the right and at the bottom stay as drawn.
    QPainter output(&window);
    output.setCompositionMode(QPainter::CompositionMode_Source);
    const QRect copied = area.intersected(QRect(0, 0, memory.width(), memory.height()));
    output.drawImage(copied.topLeft(), memory, copied);
    return window;
}

void CSkinLabel::paintEvent(QPaintEvent*) {
    const QImage image = paintImage();
    if (image.isNull())
        return;
    QPainter painter(this);
    painter.drawImage(0, 0, image);
}

void CSkinLabel::changeEvent(QEvent* event) {
    // A label without its own font draws in the widget's, which its parent may change.
    if (event->type() == QEvent::FontChange && !ownFont_)
        invalidateMeasure();
    QWidget::changeEvent(event);
}

void CSkinLabel::redrawNow() {
    if (isVisible())
        repaint();
    else
        update();
}
