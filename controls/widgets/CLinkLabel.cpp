/*
 * Shows a text that acts as a link to a separately stored target. attach() settles font, size,
 * cursor and tooltip, and the mouse handlers then keep the hover and press flags. A left click
 * pressed and released inside the label reaches OnClicked, which calls openTarget and either marks
 * the link visited or beeps and shows the reason. Addresses and files leave through one opener
 * shared by all labels, which setUrlOpener can swap.
 */
#include "controls/widgets/CLinkLabel.h"

#include <QApplication>
#include <QDesktopServices>
#include <QDir>
#include <QFileInfo>
#include <QFontMetrics>
#include <QMouseEvent>
#include <QPainter>
#include <QPalette>

#include "controls/window/WinMapping.h"
#include "util/AppMessageBox.h"
#include "util/Logger.h"

namespace {

// The failure codes openTarget returns. They must stay at 32 or below, where OnClicked reads a
// result as a failure, and they match entries in kReasons.
constexpr int kNoSuchFile = 2;
constexpr int kNoSuchPath = 3;
constexpr int kNoHandler = 31;

// Created on first use and empty until setUrlOpener fills it; an empty opener means the desktop's
// handler.
CLinkLabel::UrlOpener& installedOpener() {
    static CLinkLabel::UrlOpener opener;
    return opener;
}

bool openWithDesktop(const QUrl& url) {
    const auto& opener = installedOpener();
    return opener ? opener(url) : QDesktopServices::openUrl(url);
}

struct Reason {
    int code;
    const char* text;
};

// Searched from the start by code, so the order is free. openTarget itself gives 2, 3 and 31; the
// other texts serve codes passed to reasonText directly.
constexpr Reason kReasons[] = {
    {0, "The operating system is out\nof memory or resources."},
    {2, "The specified file was not found."},
    {3, "The specified path was not found."},
    {5, "The operating system denied\naccess to the specified file."},
    {8, "There was not enough memory to complete the operation."},
    {11, "The .EXE file is invalid\n(non-Win32 .EXE or error in .EXE image)."},
    {26, "A sharing violation occurred. "},
    {27, "The filename association is\nincomplete or invalid."},
    {28, "The DDE transaction could not\nbe completed because the request timed out."},
    {29, "The DDE transaction failed."},
    {30,
     "The DDE transaction could not\nbe completed because other DDE transactions\nwere being "
     "processed."},
    {31, "There is no application associated\nwith the given filename extension."},
    {32, "The specified dynamic-link library was not found."},
};

}  // namespace

CLinkLabel::CLinkLabel(QWidget* parent)
    : QWidget(parent), hoverColour(toColorRef(QApplication::palette().color(QPalette::Highlight))) {
    // Without tracking, moves would arrive just while a button is held, and hovering would go
    // unseen.
    setMouseTracking(true);
}

CLinkLabel::~CLinkLabel() = default;

void CLinkLabel::attach() {
    // mouseReleaseEvent ignores clicks while this bit is missing, so setStyle after attach() must
    // keep it.
    style_ |= kStyleNotify;
    // The target is filled first, then the text, so whichever one is given serves for both; with
    // neither, both stay empty.
    if (target.IsEmpty())
        target = text_;
    if (text_.IsEmpty())
        text_ = target;
    linkFont = font();
    linkFont.setUnderline(underline != 0);
    setFont(linkFont);
    // Must be set before fitToText, which returns at once on a label not yet attached. The link
    // font must be ready too, since the text is measured in it.
    attached_ = true;
    fitToText();
    loadHandCursor();
    setToolTip(toQString(target));
    update();
}

void CLinkLabel::setWindowText(const CString& text) {
    // The size stays as it was; a longer text needs a call of fitToText to show whole.
    text_ = text;
    update();
}

void CLinkLabel::setTarget(const CString& newTarget) {
    target = newTarget;
    if (!attached_)
        return;
    fitToText();
    setToolTip(toQString(target));
}

void CLinkLabel::setVisited(BOOL isVisited) {
    visited = isVisited ? 1 : 0;
    if (attached_)
        update();
}

int CLinkLabel::openTarget(const char* openedTarget, int /*showCommand*/) {
    const QString text = QString::fromUtf8(openedTarget ? openedTarget : "").trimmed();
    // A path, or the name of a file in the current folder, opens that file; anything else is
    // read as an address, a bare host name taken for a web page.
    const QUrl url = text.startsWith(QLatin1Char('/')) || QFileInfo::exists(text)
                         ? QUrl::fromLocalFile(QFileInfo(text).absoluteFilePath())
                         : QUrl::fromUserInput(text);
    if (text.isEmpty() || !url.isValid()) {
        logger.log("Link: not a target:", openedTarget ? openedTarget : "");
        return kNoSuchFile;
    }
    // The opener answers just true or false, so missing files are sorted out beforehand: for
    // /music/a.txt the result is 2 when /music exists and 3 when it doesn't.
    if (url.isLocalFile()) {
        const QFileInfo file(url.toLocalFile());
        if (!file.exists())
            return file.dir().exists() ? kNoSuchFile : kNoSuchPath;
    }
    if (!openWithDesktop(url)) {
        logger.log("Link: no handler took", fromQString(url.toString()));
        return kNoHandler;
    }
    return kOpened;
}

CString CLinkLabel::reasonText(int code) {
    for (const Reason& reason : kReasons)
        if (reason.code == code)
            return reason.text;
    CString unknown;
    unknown.Format("Unknown Error (%d) occurred.", code);
    return unknown;
}

void CLinkLabel::reportError(int code) {
    // The product name alone titles the box, as for every box without a caption of its own.
    AppMessageBox("", "Unable to open hyperlink:\n\n" + reasonText(code), FALSE, FALSE, 0);
}

QSize CLinkLabel::textSize() const {
    const QFontMetrics metrics(linkFont);
    return QSize(metrics.horizontalAdvance(toQString(text_)), metrics.height());
}

QRect CLinkLabel::fitRect(const QRect& rect, const QSize& text, int style) {
    int left = rect.left();
    int top = rect.top();
    // QRect::right() is the last pixel inside, so the edges here are computed from the width and
    // height and lie one past it.
    int right = rect.left() + rect.width();
    int bottom = rect.top() + rect.height();
    if (style & kStyleCenterImage) {
        // A 100 by 30 box at (10, 20) with text of 60 by 14, centred both ways: top 20 + 8 and
        // bottom 50 - 8, left 10 + 20 and right 110 - 20, giving 60 by 14 at (30, 28). An odd
        // difference leaves one pixel more than the text, and a text larger than the box makes
        // shrink negative, so the box grows.
        const int shrink = (rect.height() - text.height()) / 2;
        top += shrink;
        bottom -= shrink;
    } else {
        bottom = top + text.height();
    }
    // The low two bits hold one alignment value, so they are compared as a number, not tested bit
    // by bit.
    if ((style & 0x3) == kStyleCenter) {
        const int shrink = (rect.width() - text.width()) / 2;
        left += shrink;
        right -= shrink;
    } else if ((style & 0x3) == kStyleRight) {
        left = right - text.width();
    } else {
        right = left + text.width();
    }
    return QRect(left, top, right - left, bottom - top);
}

void CLinkLabel::fitToText() {
    if (!attached_ || !autoSize)
        return;
    setGeometry(fitRect(geometry(), textSize(), style_));
}

void CLinkLabel::loadHandCursor() {
    if (handCursor)
        return;
    setCursor(Qt::PointingHandCursor);
    handCursor = true;
}

QColor CLinkLabel::currentColour() const {
    // Hovering outranks visited, so a visited link also changes colour under the pointer.
    if (hovered)
        return toQColor(hoverColour);
    return toQColor(visited ? visitedColour : linkColour);
}

CLinkLabel::UrlOpener CLinkLabel::setUrlOpener(UrlOpener opener) {
    UrlOpener previous = std::move(installedOpener());
    installedOpener() = std::move(opener);
    return previous;
}

void CLinkLabel::paintEvent(QPaintEvent*) {
    // No background: the parent's shows through, as with a hollow brush.
    QPainter painter(this);
    // Before attach() the link font has not been set up, so the widget's own font is used.
    painter.setFont(attached_ ? linkFont : font());
    painter.setPen(currentColour());
    int flags = Qt::TextSingleLine;
    if ((style_ & 0x3) == kStyleCenter)
        flags |= Qt::AlignHCenter;
    else if ((style_ & 0x3) == kStyleRight)
        flags |= Qt::AlignRight;
    else
        flags |= Qt::AlignLeft;
    flags |= (style_ & kStyleCenterImage) ? Qt::AlignVCenter : Qt::AlignTop;
    painter.drawText(rect(), flags, toQString(text_));
}

void CLinkLabel::mouseMoveEvent(QMouseEvent* event) {
    QWidget::mouseMoveEvent(event);
    OnMouseMove(event->position().toPoint());
}

void CLinkLabel::OnMouseMove(const QPoint& point) {
    if (!hovered) {
        hovered = 1;
        redrawNow();
    } else if (!rect().contains(point)) {
        // While a button is held Qt keeps sending moves from outside the label, so the hover can
        // end here before a leave event comes.
        hovered = 0;
        redrawNow();
    }
}

void CLinkLabel::leaveEvent(QEvent* event) {
    QWidget::leaveEvent(event);
    // Qt reports the pointer leaving, which stands in for watching moves under a capture.
    if (hovered) {
        hovered = 0;
        redrawNow();
    }
}

void CLinkLabel::mousePressEvent(QMouseEvent* event) {
    // Remembering where the press began keeps a release from counting as a click when the press
    // was elsewhere.
    pressed_ = event->button() == Qt::LeftButton;
    event->accept();
}

void CLinkLabel::mouseReleaseEvent(QMouseEvent* event) {
    const bool click = pressed_ && event->button() == Qt::LeftButton &&
                       rect().contains(event->position().toPoint());
    pressed_ = false;
    event->accept();
    if (click && (style_ & kStyleNotify))
        OnClicked();
}

void CLinkLabel::OnClicked() {
    const int result = openTarget(target, 5 /* SW_SHOW */);
    // 32 is still a failure code in kReasons, and kOpened is 33. A failed opening also takes back
    // an earlier visited mark.
    visited = result > 32 ? 1 : 0;
    if (visited) {
        setVisited(TRUE);
        return;
    }
    QApplication::beep();
    reportError(result);
}

void CLinkLabel::redrawNow() {
    if (isVisible())
        repaint();
    else
        update();
}
