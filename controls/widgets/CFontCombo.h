// An editable combo box of the installed font faces (bitmap-only faces left out; scalable
// outline faces marked with an icon), with up to six recently chosen faces at the top above a
// double line, and a preview of the highlighted face beside the dropped-down list. A typed
// name that matches no face is put back to the text the combo had when it got the focus.
#pragma once

#include <QComboBox>
#include <QHash>
#include <QStringList>

class CFontPreview;

class CFontCombo : public QComboBox {
    Q_OBJECT

public:
    static constexpr int kMaxRecent = 6;
    static constexpr int kRecentRole = Qt::UserRole;

    explicit CFontCombo(QWidget* parent = nullptr);
    ~CFontCombo() override;

    // Lists the installed faces; again later, the faces are listed anew (the recent entries
    // stay), never twice.
    void fillFonts();
    // Lists the given faces instead of the installed ones (scalable marks the outline ones).
    void fillFaces(const QStringList& faces, const QStringList& scalable = {});

    // The face becomes the newest recent entry and is selected; a name that is not a face is
    // ignored.
    void addRecent(const QString& face);
    int recentCount() const;
    QStringList recentFaces() const;
    bool isScalable(const QString& face) const { return scalable_.value(face, false); }
    // Puts back the text of the last focus-in when the text names no face.
    void validateText();

    CFontPreview* preview() const { return preview_; }
    void showPopup() override;
    void hidePopup() override;
    void showPreviewOf(int row);

signals:
    // The combo got the input focus.
    void focused();

protected:
    void focusInEvent(QFocusEvent* event) override;
    void focusOutEvent(QFocusEvent* event) override;

private:
    QHash<QString, bool> scalable_;
    QString savedText_;
    CFontPreview* preview_ = nullptr;
};
