// The frame drawn around the control that has the keyboard focus in one window, so that a
// person across the room sees where Tab, Space and the remote's keys will act. The frame is a
// child of the window lying over its controls; it takes no mouse and no focus, and follows
// the focused control as it moves, resizes or hides. It looks the same on every style and
// every skin: a bright band between two dark lines. User-interface thread only.
#pragma once

#include <QColor>
#include <QPointer>
#include <QWidget>

class FocusFrame : public QWidget {
public:
    // The band's colour; a pixel probe finds it on a grab of the window.
    static const QColor kBand;
    static constexpr int kWidth = 4;  // dark line, two bright pixels, dark line

    // window owns the frame.
    explicit FocusFrame(QWidget* window);

    // The control the frame surrounds; null while it is hidden.
    QWidget* target() const { return target_; }
    // Follows the application's focus now (also done on every focus change).
    void follow();

protected:
    void paintEvent(QPaintEvent* event) override;
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    void place();

    QPointer<QWidget> target_;
};
