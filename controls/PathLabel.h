// A one-line label for paths: a text too wide for the label loses its middle to an ellipsis,
// so that both the start and the file name stay readable. Left-aligned, centred vertically,
// inside the frame when the label has one.
#pragma once

#include <QFrame>
#include <QString>

class PathLabel : public QFrame {
    Q_OBJECT
public:
    explicit PathLabel(QWidget* parent = nullptr);

    void setText(const QString& text);
    QString text() const { return text_; }
    // The text as it is drawn at the label's present width and font.
    QString shownText() const;

protected:
    void paintEvent(QPaintEvent* event) override;

private:
    QString text_;
};
