// The small window beside a dropped-down font list that shows the highlighted face's name in
// that face, 18 pixels high, on the tooltip colour.
#pragma once

#include <QFont>
#include <QWidget>

class CFontPreview : public QWidget {
    Q_OBJECT

public:
    explicit CFontPreview(QWidget* parent = nullptr);
    // Shows face at the global point; nothing when it already shows that face.
    void showFont(const QPoint& at, const QString& face);
    const QString& face() const { return face_; }

protected:
    void paintEvent(QPaintEvent* event) override;

private:
    QString face_;
    QFont font_;
};
