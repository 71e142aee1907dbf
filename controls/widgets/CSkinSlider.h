// The bitmap slider of the main window (volume and play position): a channel bitmap with a
// knob bitmap over it, both drawn through masks of their key colours, so the parent's picture
// shows wherever they are transparent. It keeps an integer position in a range, jumps to a
// click on the channel, follows a drag, and posts to its owner after every notified change:
// WM_APP+0x10 for a horizontal slider, WM_APP+0x0F for a vertical one (wParam = lParam = 0).
// A hover target is posted its hover message (in both parameters) once when the pointer comes
// over the slider and WM_APP+0x1E (likewise) once when the hover ends.
//
// Owner and hover target are held by window id: a target that is gone receives nothing.
// User-interface thread only.
#pragma once

#include <QWidget>

#include "controls/widgets/SliderTrack.h"
#include "controls/window/CWnd.h"
#include "controls/window/MaskedBitmap.h"

class CSkinSlider : public QWidget, public CWnd {
public:
    explicit CSkinSlider(CWnd* owner, QWidget* parent = nullptr);
    ~CSkinSlider() override;

    void setHorizontal(BOOL horizontal);
    bool isHorizontal() const { return horizontal_; }
    // Stores the range; the third argument is not used. A position set before keeps its
    // value until the next setPos.
    void setRange(int minimum, int maximum, BOOL redraw);
    int getMin() const { return minimum_; }
    int getMax() const { return maximum_; }
    int getPos() const { return position_; }
    // Clamps the position into the range, moves the knob to it and, with notify and an owner,
    // posts the position message.
    void setPos(int position, BOOL notify);

    // Loads both .bmp files and sets them. A file that cannot be read is logged and left out:
    // without a channel the control keeps its size and draws no channel.
    int loadBitmaps(const char* channelPath, COLORREF channelKey, const char* knobPath,
                    COLORREF knobKey);
    // A null image leaves that picture out. 0 on success; 1 when a picture cannot be described
    // and 2 when its mask cannot be made, both dropping the two pictures. Lays out and redraws.
    int setBitmaps(const QImage& channel, COLORREF channelKey, const QImage& knob,
                   COLORREF knobKey);
    // Sizes the control to the channel and places the knob at its rest rectangle; a non-null
    // owner replaces the stored one.
    void layout(CWnd* owner);
    using QWidget::layout;
    void setHoverNotify(CWnd* target, UINT message);

    const SliderTrack& track() const { return track_; }
    RECT knobRect() const { return track_.knob; }
    bool isDragging() const { return dragging_; }
    bool isHovered() const { return hovered_; }
    // The position a client point stands for, set with notify.
    void positionFromPoint(POINT point);

protected:
    virtual void OnLButtonDown(POINT point);
    virtual void OnLButtonUp(POINT point);
    virtual void OnMouseMove(POINT point);
    virtual void OnPaint(QPainter& painter);

    void paintEvent(QPaintEvent* event) override;
    void mousePressEvent(QMouseEvent* event) override;
    void mouseReleaseEvent(QMouseEvent* event) override;
    void mouseMoveEvent(QMouseEvent* event) override;
    void enterEvent(QEnterEvent* event) override;
    void leaveEvent(QEvent* event) override;

private:
    void startHover();
    void endHover();
    RECT clientRect() const;

    bool horizontal_ = false;
    int minimum_ = 0;
    int maximum_ = 0;
    int range_ = 0;
    int position_ = 0;
    WindowId owner_ = 0;
    SliderTrack track_;
    bool dragging_ = false;
    bool hovered_ = false;
    WindowId hoverTarget_ = 0;
    UINT hoverMessage_ = 0;
    MaskedBitmap channel_;
    MaskedBitmap knob_;
};
