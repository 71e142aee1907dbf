/*
 * Qt mouse and paint events are turned into client points and passed to the On... handlers, which
 * share one geometry record, track_, for hit testing, dragging and drawing. A press off the knob
 * or a drag step runs through positionFromPoint into setPos, which clamps, moves the knob
 * rectangle and posts to the owner. setBitmaps stores the pictures and calls layout, which
 * rebuilds track_ from the sizes; position_ is untouched by that, and the next setPos moves the
 * knob again. dragging_ takes precedence over hovered_: hover changes wait until the button is
 * released.
 */
#include "controls/widgets/CSkinSlider.h"

#include <QMouseEvent>
#include <QPainter>
#include <algorithm>
#include <limits>
#include <tuple>

#include "controls/window/AppMessages.h"
#include "controls/window/SkinPictureFile.h"
#include "util/Logger.h"
#include "util/NumberText.h"

namespace {

// Rounds to the nearest pixel, so x = 99.6 becomes 100 and already lies outside a slider 100
// pixels wide.
POINT toPoint(const QPointF& position) {
    const QPoint p = position.toPoint();
    return POINT{p.x(), p.y()};
}

// The right and bottom edges are outside: a rectangle from 0 to 10 holds x = 0 to 9.
bool contains(const RECT& r, POINT p) {
    return p.x >= r.left && p.x < r.right && p.y >= r.top && p.y < r.bottom;
}

// One picture of the slider; a null image, with a log line, when the file cannot be used.
QImage loadSkinPicture(const char* path) {
    CString reason;
    QImage picture = SkinPictureFile::read(path, &reason);
    if (picture.isNull())
        logger.write("CSkinSlider::loadBitmaps:", path ? path : "(no file)", reason);
    return picture;
}

}  // namespace

CSkinSlider::CSkinSlider(CWnd* owner, QWidget* parent)
    : QWidget(parent), CWnd(this), owner_(owner ? owner->windowId() : 0) {
    // Without tracking, Qt sends moves only while a button is held, and OnMouseMove could not
    // follow the hover.
    setMouseTracking(true);
}

CSkinSlider::~CSkinSlider() = default;

void CSkinSlider::setHorizontal(BOOL horizontal) {
    horizontal_ = horizontal != 0;
    track_.horizontal = horizontal_;
}

void CSkinSlider::setRange(int minimum, int maximum, BOOL) {
    minimum_ = minimum;
    maximum_ = maximum;
    // The difference is taken in 64 bits because it can exceed an int: -2,000,000,000 to
    // 2,000,000,000 spans 4,000,000,000 and is stored as 2,147,483,647.
    range_ = static_cast<int>(std::clamp<int64_t>(int64_t{maximum} - minimum,
                                                  std::numeric_limits<int>::min(),
                                                  std::numeric_limits<int>::max()));
}

void CSkinSlider::setPos(int position, BOOL notify) {
    if (position < minimum_)
        position = minimum_;
    // Tested last, so the maximum wins in a reversed range: with 10 to 5, position 7 becomes 10
    // and then 5.
    if (position > maximum_)
        position = maximum_;
    position_ = position;
    track_.placeKnob(track_.knobStart(position_, range_));
    update();
    // Posted even when the clamped position equals the old one; the message does not carry the
    // position.
    if (notify && owner_)
        postAppMessage(owner_, horizontal_ ? WM_APP_SLIDER_HORIZONTAL : WM_APP_SLIDER_VERTICAL);
}

int CSkinSlider::loadBitmaps(const char* channelPath, COLORREF channelKey, const char* knobPath,
                             COLORREF knobKey) {
    // C++ leaves the order of the two reads open, so their log lines can come in either order.
    return setBitmaps(loadSkinPicture(channelPath), channelKey, loadSkinPicture(knobPath), knobKey);
}

int CSkinSlider::setBitmaps(const QImage& channel, COLORREF channelKey, const QImage& knob,
                            COLORREF knobKey) {
    // Both are emptied first, so a null image removes the earlier picture instead of keeping it.
    channel_.clear();
    knob_.clear();
    const std::tuple<MaskedBitmap*, const QImage*, COLORREF> pictures[] = {
        {&channel_, &channel, channelKey}, {&knob_, &knob, knobKey}};
    for (const auto& [target, picture, key] : pictures) {
        if (picture->isNull())
            continue;
        const int result = target->set(*picture, key);
        if (result != MaskedBitmap::kOk) {
            channel_.clear();
            knob_.clear();
            logger.write("CSkinSlider::setBitmaps: pictures dropped, result", IntToString(result));
            return result;
        }
    }
    // Null keeps the stored owner.
    layout(nullptr);
    update();
    return 0;
}

void CSkinSlider::layout(CWnd* owner) {
    if (owner)
        owner_ = owner->windowId();
    // Resizing comes before the layout below because clientRect reads the widget's new size.
    if (!channel_.isNull())
        resize(channel_.width(), channel_.height());
    const SIZE channel{channel_.width(), channel_.height()};
    const SIZE knob{knob_.width(), knob_.height()};
    track_ = SliderTrack::layout(horizontal_, clientRect(), channel, knob);
}

void CSkinSlider::setHoverNotify(CWnd* target, UINT message) {
    // Id 0 turns the hover posts off; hovered_ is still kept up to date.
    hoverTarget_ = target ? target->windowId() : 0;
    hoverMessage_ = message;
}

void CSkinSlider::positionFromPoint(POINT point) {
    setPos(track_.positionAt(point, range_), TRUE);
}

void CSkinSlider::OnLButtonDown(POINT point) {
    // A press on the knob starts a drag without moving it; anywhere else the knob jumps first, and
    // the drag goes on from there.
    if (!contains(track_.knob, point))
        positionFromPoint(point);
    dragging_ = true;
}

void CSkinSlider::OnLButtonUp(POINT) {
    if (!dragging_)
        return;
    // Leaving the slider during a drag was ignored, so the hover is ended here. If the pointer is
    // still inside, the next move starts it again.
    dragging_ = false;
    endHover();
}

void CSkinSlider::OnMouseMove(POINT point) {
    // Qt keeps sending moves to the pressed widget, so the point may lie outside the client area,
    // even at negative coordinates.
    if (dragging_) {
        positionFromPoint(point);
        return;
    }
    if (contains(clientRect(), point))
        startHover();
    else
        endHover();
}

void CSkinSlider::OnPaint(QPainter& painter) {
    const RECT client = clientRect();
    channel_.draw(painter, QPoint(client.left, client.top));
    knob_.draw(painter, QPoint(track_.knob.left, track_.knob.top));
}

void CSkinSlider::paintEvent(QPaintEvent*) {
    QPainter painter(this);
    OnPaint(painter);
}

void CSkinSlider::mousePressEvent(QMouseEvent* event) {
    if (event->button() == Qt::LeftButton)
        OnLButtonDown(toPoint(event->position()));
    else
        QWidget::mousePressEvent(event);
}

void CSkinSlider::mouseReleaseEvent(QMouseEvent* event) {
    if (event->button() == Qt::LeftButton)
        OnLButtonUp(toPoint(event->position()));
    else
        QWidget::mouseReleaseEvent(event);
}

void CSkinSlider::mouseMoveEvent(QMouseEvent* event) {
    OnMouseMove(toPoint(event->position()));
}

void CSkinSlider::enterEvent(QEnterEvent*) {
    if (!dragging_)
        startHover();
}

void CSkinSlider::leaveEvent(QEvent*) {
    if (!dragging_)
        endHover();
}

// Both enterEvent and OnMouseMove come here; the flag keeps it to one post per hover.
void CSkinSlider::startHover() {
    if (hovered_)
        return;
    hovered_ = true;
    if (hoverTarget_)
        postAppMessage(hoverTarget_, hoverMessage_, hoverMessage_, hoverMessage_);
}

void CSkinSlider::endHover() {
    if (!hovered_)
        return;
    hovered_ = false;
    if (hoverTarget_)
        postAppMessage(hoverTarget_, WM_APP_HOVER_FIRST, WM_APP_HOVER_FIRST, WM_APP_HOVER_FIRST);
}

RECT CSkinSlider::clientRect() const {
    return RECT{0, 0, width(), height()};
}
