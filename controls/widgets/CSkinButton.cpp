/*
 * Paints a push button by hand, from pictures for its pressed, hovered and resting looks or as
 * coloured text, and posts hover messages to a chosen window. state() gathers the flags into a
 * ButtonState, from which chooseImage, chooseColours and looksHovered decide without touching the
 * button. loadBitmaps and usePictures accept three pictures of one size or fall back to text, both
 * through setBitmaps. Mouse, focus and enable handlers run inside event(), which afterwards calls
 * refreshHoverNotice, so a hovered look is announced once the new state is settled.
 */
#include "controls/widgets/CSkinButton.h"

#include <QFocusEvent>
#include <QMouseEvent>
#include <QPainter>
#include <QPalette>
#include <tuple>

#include "controls/window/AppMessages.h"
#include "controls/window/SkinPictureFile.h"
#include "controls/window/WinMapping.h"
#include "util/Logger.h"
#include "util/NumberText.h"

namespace {

// The desktop's colours in place of the system colours of buttons and 3-D edges.
constexpr QPalette::ColorRole kButtonFace = QPalette::Button;
constexpr QPalette::ColorRole kButtonText = QPalette::ButtonText;
constexpr QPalette::ColorRole kButtonHighlight = QPalette::Light;
constexpr QPalette::ColorRole k3dLight = QPalette::Midlight;
constexpr QPalette::ColorRole kButtonShadow = QPalette::Dark;
constexpr QPalette::ColorRole k3dDarkShadow = QPalette::Shadow;

QColor sysColour(const QWidget& w, QPalette::ColorRole role) {
    return w.palette().color(role);
}

// right and bottom of a RECT lie one past the last pixel, so plain differences give the width and
// height.
QRect toQRect(const RECT& r) {
    return QRect(r.left, r.top, r.right - r.left, r.bottom - r.top);
}

void offsetRect(RECT& r, POINT by) {
    r.left += by.x;
    r.right += by.x;
    r.top += by.y;
    r.bottom += by.y;
}

// Top and left edges in one colour, right and bottom edges in the other, one pixel wide.
void draw3dRect(QPainter& dc, const RECT& r, const QColor& topLeft, const QColor& bottomRight) {
    const int w = r.right - r.left;
    const int h = r.bottom - r.top;
    // The first two bars stop one pixel short, leaving the top right and bottom left corners to
    // the second colour. For 10 by 6 at the origin the top bar covers x 0 to 8 and the right bar x
    // 9.
    dc.fillRect(r.left, r.top, w - 1, 1, topLeft);
    dc.fillRect(r.left, r.top, 1, h - 1, topLeft);
    dc.fillRect(r.right - 1, r.top, 1, h, bottomRight);
    dc.fillRect(r.left, r.bottom - 1, w, 1, bottomRight);
}

// A straight line from `from` up to, not including, `to`, as a pen's line-to draws it.
void lineTo(QPainter& dc, const QColor& colour, POINT from, POINT to) {
    if (from.y == to.y) {
        const int step = to.x > from.x ? 1 : -1;
        // last is the final pixel drawn: from 2 to 6 it is 5 and from 6 to 2 it is 3, four pixels
        // either way. Equal points and slanted lines draw nothing.
        const int last = to.x - step;
        if (to.x != from.x)
            dc.fillRect(std::min(from.x, last), from.y, std::abs(last - from.x) + 1, 1, colour);
    } else if (from.x == to.x) {
        const int step = to.y > from.y ? 1 : -1;
        const int last = to.y - step;
        dc.fillRect(from.x, std::min(from.y, last), 1, std::abs(last - from.y) + 1, colour);
    }
}

void polyline(QPainter& dc, const QColor& colour, POINT a, POINT b, POINT c) {
    // The first leg stops short of b, and the second leg draws it.
    lineTo(dc, colour, a, b);
    lineTo(dc, colour, b, c);
}

// The pixels of a picture laid over white that are not white, in one colour, the rest clear:
// the shape a disabled image is embossed with.
QImage inkOf(const QImage& overWhite, const QColor& colour) {
    QImage ink(overWhite.size(), QImage::Format_ARGB32_Premultiplied);
    ink.fill(Qt::transparent);
    // At full alpha a premultiplied pixel equals the plain colour, so it can be stored
    // unconverted.
    const QRgb pixel = colour.rgb() | 0xFF000000u;
    for (int y = 0; y < overWhite.height(); ++y) {
        // Reading the rows as QRgb requires overWhite to have 32 bits per pixel.
        const QRgb* s = reinterpret_cast<const QRgb*>(overWhite.constScanLine(y));
        QRgb* d = reinterpret_cast<QRgb*>(ink.scanLine(y));
        // Alpha is masked off before comparing, so pure white parts of the picture itself also
        // count as paper and stay clear.
        for (int x = 0; x < overWhite.width(); ++x)
            if ((s[x] & 0x00FFFFFFu) != 0x00FFFFFFu)
                d[x] = pixel;
    }
    return ink;
}

// Measuring and drawing the title must use the same flags, or the centred place in drawText would
// not fit the wrapped text.
constexpr int kTextFlags = Qt::TextWordWrap | Qt::AlignHCenter | Qt::TextShowMnemonic;

}  // namespace

CSkinButton::CSkinButton(BOOL interactive, QWidget* parent)
    : QPushButton(parent), CWnd(this), interactive_(interactive != 0) {
    setMouseTracking(true);
    resetColors(FALSE);
}

CSkinButton::~CSkinButton() = default;

int CSkinButton::loadBitmaps(const char* inPath, COLORREF inKey, const char* hoverPath,
                             COLORREF hoverKey, const char* outPath, COLORREF outKey) {
    const char* paths[] = {inPath, hoverPath, outPath};
    QImage pictures[3];
    CString reason;
    for (int i = 0; i < 3; ++i) {
        pictures[i] = SkinPictureFile::read(paths[i], &reason);
        // The first picture is compared with itself and passes. A reason given by the reader is
        // kept, not replaced by the size one.
        if (reason.IsEmpty() && pictures[i].size() != pictures[0].size())
            reason = "differs in size from the In picture";
        if (!reason.IsEmpty()) {
            logger.write("CSkinButton::loadBitmaps:", paths[i] ? paths[i] : "(no file)", reason,
                         "- drawn as a text button");
            // The result is 0 on this path as after a success; the log line tells the two apart.
            setBitmaps(QImage(), 0, QImage(), 0, QImage(), 0);
            return 0;
        }
    }
    return setBitmaps(pictures[0], inKey, pictures[1], hoverKey, pictures[2], outKey);
}

int CSkinButton::usePictures(const QImage& in, COLORREF inKey, const QImage& hover,
                             COLORREF hoverKey, const QImage& out, COLORREF outKey,
                             const char* name) {
    const QImage* pictures[] = {&in, &hover, &out};
    for (const QImage* picture : pictures) {
        const char* reason = picture->isNull()              ? "is missing or unreadable"
                             : picture->size() != in.size() ? "differs in size from the In picture"
                                                            : nullptr;
        if (reason) {
            logger.write("CSkinButton::usePictures:", name ? name : "(no name)", reason,
                         "- drawn as a text button");
            setBitmaps(QImage(), 0, QImage(), 0, QImage(), 0);
            return 0;
        }
    }
    return setBitmaps(in, inKey, hover, hoverKey, out, outKey);
}

int CSkinButton::setBitmaps(const QImage& in, COLORREF inKey, const QImage& hover,
                            COLORREF hoverKey, const QImage& out, COLORREF outKey) {
    dropImages();
    // A null In picture means no pictures at all, whatever the others are, since state() and
    // sizeToContent go by the In picture alone.
    if (!in.isNull()) {
        const std::tuple<int, const QImage*, COLORREF> pictures[] = {
            {kImageIn, &in, inKey}, {kImageOut, &out, outKey}, {kImageHover, &hover, hoverKey}};
        for (const auto& [index, picture, key] : pictures) {
            if (picture->isNull())
                continue;
            const int result = images_[static_cast<size_t>(index)].set(*picture, key);
            if (result != MaskedBitmap::kOk) {
                // One refused picture drops all of them, so the button never holds part of a set.
                // The size stays as it was on this path.
                dropImages();
                logger.write("CSkinButton::setBitmaps: images dropped, result",
                             IntToString(result));
                return result;
            }
        }
    }
    sizeToContent();
    update();
    // A changed set of pictures can change whether the button looks hovered, for instance when it
    // has the focus and focusAsHover_ is on.
    refreshHoverNotice();
    return 0;
}

int CSkinButton::setHoverTracking(BOOL on, BOOL redraw) {
    hoverTracking_ = on != 0;
    redrawIf(redraw);
    refreshHoverNotice();
    return 0;
}

void CSkinButton::setFocusAsHover(BOOL on) {
    focusAsHover_ = on != 0;
    refreshHoverNotice();
}

int CSkinButton::setAlign(BYTE align, BOOL redraw) {
    // Values 0 to 3 are the cases of alignImage; a larger one changes nothing and gives 4.
    if (align > 3)
        return 4;
    align_ = align;
    redrawIf(redraw);
    return 0;
}

int CSkinButton::setColors(COLORREF textActive, COLORREF backActive, COLORREF textNormal,
                           COLORREF backNormal, COLORREF textFocused, COLORREF backFocused) {
    setColor(kTextActive, textActive, TRUE);
    setColor(kBackActive, backActive, TRUE);
    setColor(kTextNormal, textNormal, TRUE);
    setColor(kBackNormal, backNormal, TRUE);
    // The same-as-active marker is replaced by the active colour here, so this call stores a real
    // colour for the focused state.
    setColor(kTextFocused, textFocused == kSameAsActive ? textActive : textFocused, TRUE);
    setColor(kBackFocused, backFocused == kSameAsActive ? backActive : backFocused, TRUE);
    return 0;
}

int CSkinButton::setColor(BYTE index, COLORREF colour, BOOL redraw) {
    if (index > 5)
        return 3;
    colors_[index] = colour;
    redrawIf(redraw);
    return 0;
}

int CSkinButton::resetColors(BOOL redraw) {
    const COLORREF face = toColorRef(sysColour(*this, kButtonFace));
    const COLORREF text = toColorRef(sysColour(*this, kButtonText));
    // Background and text colours alternate, each text right after its background; drawText
    // depends on this when it takes back + 1.
    colors_ = {face, text, face, text, face, text};
    redrawIf(redraw);
    return 0;
}

int CSkinButton::setBorder(BOOL on, BOOL redraw) {
    border_ = on != 0;
    redrawIf(redraw);
    return 0;
}

void CSkinButton::useParentBackground(BOOL redraw) {
    parentBackground_ = true;
    background_ = QImage();
    redrawIf(redraw);
}

int CSkinButton::setBackgroundFrom(const QImage* parentPicture) {
    // useParentBackground must have been called first; otherwise, or with a null or empty picture,
    // the result is 5 and nothing changes.
    if (!parentBackground_ || !parentPicture || parentPicture->isNull())
        return 5;
    // pos() counts from the parent's corner, so the picture must show the parent unscaled from
    // that corner. The copy doesn't follow a later move or resize; the owner has to call again.
    background_ = parentPicture->copy(QRect(pos(), size()));
    update();
    return 0;
}

void CSkinButton::setHoverNotify(CWnd* target, UINT message) {
    // The window's id is kept in place of the pointer, so later messages don't touch the target
    // object. A null target turns the messages off.
    hoverTarget_ = target ? target->windowId() : 0;
    hoverMessage_ = message;
}

void CSkinButton::setTooltipText(const char* text, BOOL activate) {
    // Null leaves the present tooltip alone, while activate FALSE removes it.
    if (!text)
        return;
    setToolTip(activate ? toQString(text) : QString());
}

ButtonState CSkinButton::state() const {
    ButtonState s;
    s.hasImage = !images_[kImageIn].isNull();
    s.hasTitle = !text().isEmpty();
    s.interactive = interactive_;
    s.hoverTracking = hoverTracking_;
    s.focusAsHover = focusAsHover_;
    s.hovered = hovered_;
    s.pressed = isDown();
    s.focused = hasFocus();
    s.disabled = !isEnabled();
    return s;
}

int CSkinButton::chooseImage(const ButtonState& s) {
    // Pressing comes before hovering, so a button held down under the pointer shows the In
    // picture.
    if (s.pressed)
        return kImageIn;
    if (s.hovered || (s.focused && s.focusAsHover))
        return kImageHover;
    return kImageOut;
}

int CSkinButton::chooseColours(const ButtonState& s) {
    // A button that isn't interactive keeps its normal or focused colours under the pointer.
    if (s.interactive && (s.hovered || s.pressed))
        return kBackActive;
    return s.focused ? kBackFocused : kBackNormal;
}

bool CSkinButton::looksHovered(const ButtonState& s) {
    // The picture or the title is enough. A button with a picture alone stops looking hovered when
    // pressed, as it then shows the In picture; an enabled interactive one with a title goes on,
    // as its title keeps the active colours.
    const bool hoverImage = s.hasImage && chooseImage(s) == kImageHover;
    const bool activeTitle = s.hasTitle && !s.disabled && chooseColours(s) == kBackActive;
    return hoverImage || activeTitle;
}

RECT CSkinButton::alignImage(BYTE align, POINT offset, BOOL hasTitle, const RECT& item,
                             RECT& caption, int width, int height, int clientWidth) {
    const int itemWidth = item.right - item.left;
    const int itemHeight = item.bottom - item.top;
    const LONG centredLeft = item.left + (itemWidth - width) / 2;
    const LONG centredTop = item.top + (itemHeight - height) / 2;
    LONG left = item.left;
    LONG top = item.top;
    switch (align) {
        case 0:
            // With a title the picture stands at the left and the caption starts after it: offset
            // 3 and width 16 put the picture at 3 and move the caption's left from 0 to 19.
            if (hasTitle) {
                left = item.left + offset.x;
                caption.left += offset.x + width;
            } else {
                left = centredLeft;
            }
            top = centredTop;
            break;
        case 1:
            left = centredLeft;
            if (hasTitle) {
                // The picture hangs offset.y below the top edge, while the caption moves down by
                // the picture's height alone.
                top = offset.y;
                caption.top += height;
            } else {
                top = centredTop;
            }
            break;
        case 2:
            if (hasTitle) {
                // In a 100 wide button with offset 3 and a 16 wide picture, the caption runs from
                // 3 to 100 - 22 = 78 and the picture starts at 81, which leaves a gap of 3.
                caption.left = offset.x;
                caption.right -= caption.left + offset.x + width;
                left = clientWidth - offset.x - width;
                top = centredTop;
            } else {
                left = centredLeft;
            }
            break;
        default:
            // The picture stays at the top left corner and the caption keeps the whole area, so
            // the title is drawn over the picture.
            caption = item;
            break;
    }
    return RECT{left, top, left + width, top + height};
}

void CSkinButton::DrawItem(QPainter& dc) {
    const ButtonState s = state();
    const RECT item{0, 0, width(), height()};
    if (parentBackground_) {
        // Without a picture from the owner the parent's own painting is already beneath.
        if (!background_.isNull())
            dc.drawImage(0, 0, background_);
    } else {
        // drawBackground shrinks the rectangle it is given when it draws the black frame, so it
        // gets a copy and the border still follows the outer edge.
        RECT fill = item;
        drawBackground(dc, fill);
    }
    drawBorder(dc, item);
    const QString title = text();
    RECT caption = item;
    // The picture goes before the title because drawBitmap, through alignImage, cuts the caption
    // down to the room left for the text.
    if (s.hasImage)
        drawBitmap(dc, !title.isEmpty(), item, caption, s.pressed, s.disabled);
    if (!title.isEmpty())
        drawText(dc, title, item, caption, s.pressed, s.disabled);
    if (interactive_ && !hoverTracking_ && s.focused) {
        QPen dots(sysColour(*this, kButtonText), 1, Qt::DotLine);
        dc.setPen(dots);
        dc.setBrush(Qt::NoBrush);
        // drawRect covers one pixel more than the width it is given: 50 wide gives 43, so the dots
        // run from 3 to 46 and stay three pixels from both edges.
        dc.drawRect(QRect(item.left + 3, item.top + 3, item.right - item.left - 7,
                          item.bottom - item.top - 7));
    }
}

void CSkinButton::drawBackground(QPainter& dc, RECT& rect) {
    const ButtonState s = state();
    if (interactive_ && !hoverTracking_ && (s.focused || isDefault())) {
        // Filling everything black and then shrinking the rectangle by one leaves a one-pixel
        // frame around the colour laid on next.
        dc.fillRect(toQRect(rect), Qt::black);
        rect = RECT{rect.left + 1, rect.top + 1, rect.right - 1, rect.bottom - 1};
    }
    int index = kBackNormal;
    if (s.hovered || s.pressed)
        index = kBackActive;
    else if (s.focused)
        index = kBackFocused;
    dc.fillRect(toQRect(rect), toQColor(colors_[static_cast<size_t>(index)]));
}

void CSkinButton::drawBorder(QPainter& dc, const RECT& r) {
    if (!border_ || !interactive_)
        return;
    const QColor highlight = sysColour(*this, kButtonHighlight);
    const QColor shadow = sysColour(*this, kButtonShadow);
    if (isDown()) {
        // With hover tracking a pressed button looks sunken, dark at the top left; without it the
        // edge is one flat dark line.
        if (hoverTracking_) {
            draw3dRect(dc, r, shadow, highlight);
        } else {
            draw3dRect(dc, r, shadow, shadow);
        }
    } else if (hoverTracking_) {
        // A tracking button has no border until the pointer is over it.
        if (hovered_)
            draw3dRect(dc, r, highlight, shadow);
    } else {
        polyline(dc, highlight, {r.left, r.bottom - 1}, {r.left, r.top}, {r.right, r.top});
        polyline(dc, sysColour(*this, k3dLight), {r.left + 1, r.bottom - 1},
                 {r.left + 1, r.top + 1}, {r.right, r.top + 1});
        // Drawn after the highlight, so the dark line wins the corners they share. The end point
        // is not drawn, which is why r.top - 1 is needed to reach r.top.
        polyline(dc, sysColour(*this, k3dDarkShadow), {r.left, r.bottom - 1},
                 {r.right - 1, r.bottom - 1}, {r.right - 1, r.top - 1});
        polyline(dc, shadow, {r.left + 1, r.bottom - 2}, {r.right - 2, r.bottom - 2},
                 {r.right - 2, r.top});
    }
}

void CSkinButton::drawBitmap(QPainter& dc, BOOL hasTitle, const RECT& item, RECT& caption,
                             BOOL pressed, BOOL disabled) {
    ButtonState s = state();
    s.pressed = pressed != 0;
    const MaskedBitmap& picture = images_[static_cast<size_t>(chooseImage(s))];
    // Besides placing the picture this narrows caption, which DrawItem hands on to drawText.
    const RECT at = alignImage(align_, imageOffset_, hasTitle, item, caption, picture.width(),
                               picture.height(), width());
    if (!disabled) {
        picture.draw(dc, QPoint(at.left, at.top));
        return;
    }
    const QImage overWhite = picture.overWhite();
    if (overWhite.isNull())
        return;
    // A light copy one pixel down and right, then the dark one over it, makes the embossed look;
    // in the other order the light copy would cover the dark.
    dc.drawImage(at.left + 1, at.top + 1, inkOf(overWhite, sysColour(*this, kButtonHighlight)));
    dc.drawImage(at.left, at.top, inkOf(overWhite, sysColour(*this, kButtonShadow)));
}

void CSkinButton::drawText(QPainter& dc, const QString& title, const RECT&, RECT& caption,
                           BOOL pressed, BOOL disabled) {
    // The picture stays in place on a press; just the title moves, by pressedOffset_.
    if (interactive_ && pressed)
        offsetRect(caption, pressedOffset_);
    const QRect area = toQRect(caption);
    // The title is wrapped within the caption first, then the measured block is centred: 60 wide
    // in 100 starts 20 in.
    const QRect measured = dc.fontMetrics().boundingRect(area, kTextFlags, title);
    const QRect place(area.left() + (area.width() - measured.width()) / 2,
                      area.top() + (area.height() - measured.height()) / 2, measured.width(),
                      measured.height());
    if (disabled) {
        dc.setPen(sysColour(*this, kButtonHighlight));
        dc.drawText(place.translated(1, 1), kTextFlags, title);
        dc.setPen(sysColour(*this, kButtonShadow));
        dc.drawText(place, kTextFlags, title);
        return;
    }
    ButtonState s = state();
    s.pressed = pressed != 0;
    const int back = chooseColours(s);
    // The text colour sits right after its background colour in colors_.
    dc.setPen(toQColor(colors_[static_cast<size_t>(back + 1)]));
    dc.drawText(place, kTextFlags, title);
}

void CSkinButton::OnMouseMove(Qt::MouseButtons buttons, QPoint point) {
    // A drag that began elsewhere must not light the button up. One that began here while hovered
    // passes on, so that leaving the button ends the hover.
    if ((buttons & Qt::LeftButton) && !hovered_)
        return;
    if (!hoverTracking_)
        return;
    if (rect().contains(point)) {
        if (hovered_)
            return;
        hovered_ = true;
        update();
    } else {
        cancelHover();
    }
}

void CSkinButton::OnMouseLeave() {
    cancelHover();
}

void CSkinButton::OnEnable(BOOL enable) {
    if (enable)
        return;
    // If the button still has the focus, it goes to the next widget, and to the parent just when
    // no other takes it.
    if (hasFocus() && !focusNextChild() && parentWidget())
        parentWidget()->setFocus();
    cancelHover();
}

void CSkinButton::OnSysColorChange() {
    // The copied background shows the old colours, so it is dropped until the owner supplies a new
    // one. The reset also replaces colours set through setColors, which the owner must then set
    // again.
    background_ = QImage();
    resetColors(TRUE);
}

bool CSkinButton::event(QEvent* e) {
    // The base class calls the handlers below, so their changes are in place before the hover look
    // is judged.
    const bool handled = QPushButton::event(e);
    if (e->type() == QEvent::ApplicationPaletteChange)
        OnSysColorChange();
    refreshHoverNotice();
    return handled;
}

void CSkinButton::paintEvent(QPaintEvent*) {
    QPainter dc(this);
    DrawItem(dc);
}

void CSkinButton::mouseMoveEvent(QMouseEvent* e) {
    QPushButton::mouseMoveEvent(e);
    OnMouseMove(e->buttons(), e->position().toPoint());
}

void CSkinButton::leaveEvent(QEvent* e) {
    QPushButton::leaveEvent(e);
    OnMouseLeave();
}

void CSkinButton::focusOutEvent(QFocusEvent* e) {
    QPushButton::focusOutEvent(e);
    // This ends the hover even with the pointer still over the button; the next mouse move inside
    // starts it again.
    cancelHover();
}

void CSkinButton::changeEvent(QEvent* e) {
    QPushButton::changeEvent(e);
    if (e->type() == QEvent::EnabledChange)
        OnEnable(isEnabled());
    else if (e->type() == QEvent::ActivationChange && !isActiveWindow())
        cancelHover();
}

QSize CSkinButton::sizeHint() const {
    const MaskedBitmap& in = images_[kImageIn];
    // The In picture sets the size, the other two having been checked against it in loadBitmaps
    // and usePictures.
    return in.isNull() ? QPushButton::sizeHint() : QSize(in.width(), in.height());
}

void CSkinButton::cancelHover() {
    if (hoverTracking_ && hovered_) {
        hovered_ = false;
        update();
    }
    // Posted on every call while a target is set, even if the button was not hovered, so the
    // target must cope with repeats.
    if (hoverTarget_)
        postAppMessage(hoverTarget_, WM_APP_HOVER_FIRST, WM_APP_HOVER_FIRST, WM_APP_HOVER_FIRST);
    // Forgetting the notice lets a button that still looks hovered, say through the focus,
    // announce itself again right after the message above.
    hoverNoticed_ = false;
    refreshHoverNotice();
}

void CSkinButton::postHover() {
    if (hoverTarget_)
        postAppMessage(hoverTarget_, hoverMessage_, hoverMessage_, hoverMessage_);
}

void CSkinButton::refreshHoverNotice() {
    const bool looks = looksHovered(state());
    // Posts just on the change from not hovered to hovered, so calling this after every event
    // doesn't flood the target.
    if (looks && !hoverNoticed_)
        postHover();
    hoverNoticed_ = looks;
}

void CSkinButton::sizeToContent() {
    const MaskedBitmap& in = images_[kImageIn];
    if (in.isNull())
        return;
    // The button takes the picture's exact size, so there is no room for an offset.
    imageOffset_ = POINT{0, 0};
    resize(in.width(), in.height());
    // sizeHint follows the In picture, so a layout has to be told that it changed.
    updateGeometry();
}

void CSkinButton::dropImages() {
    for (MaskedBitmap& picture : images_) picture.clear();
}

void CSkinButton::redrawIf(BOOL redraw) {
    // update() merely schedules a paint, so the six setColor calls of setColors can end in a
    // single one.
    if (redraw)
        update();
}
