// A push button that shows a colour swatch and a drop-down arrow; a click opens the palette
// pop-up, "Other..." the desktop's colour dialog. A choice sets color, repaints, saves the
// palette and emits colorChosen (the Display page redraws its sample on it).
#pragma once

#include <QColor>
#include <QPushButton>
#include <functional>

#include "controls/widgets/CColorPopup.h"
#include "platform/WinTypes.h"

class CColorButton : public QPushButton {
    Q_OBJECT

public:
    // Reloads the shared palette from the settings.
    explicit CColorButton(QWidget* parent = nullptr);

    COLORREF color = RGB(255, 255, 255);
    void setColor(COLORREF colour) {
        color = colour;
        update();
    }

    // Runs the colour dialog: an invalid colour for Cancel. Tests replace it.
    std::function<QColor(const QColor& initial, QWidget* parent)> pickOther;

    CColorPopup& popup() { return popup_; }
    // What a click does once the pop-up has ended with code.
    void finishPopup(int code);

    QSize sizeHint() const override;

signals:
    void colorChosen();

protected:
    void paintEvent(QPaintEvent* event) override;

private:
    void onClicked();

    CColorPopup popup_;
};
