/*
 * Shows a small fixed-size box with one line edit, and passes the typed text to a save function
 * when the user agrees. The OK button and accept() both end in OnOK, which stores the text, saves
 * it and only then closes the box; Cancel and reject() close it without saving. While the user
 * types, the validator asks the dialog for the room left in the edit and refuses text that is
 * wider.
 */
#include "player/commands/CPlaylistNameDlg.h"

#include <QFontMetrics>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QStyle>
#include <QStyleOptionFrame>
#include <QValidator>

#include "controls/window/WinMapping.h"
#include "controls/window/KeyboardDialog.h"

namespace {

// Refuses every edit after which the text no longer fits the box, so the box never scrolls.
class FitsBoxValidator : public QValidator {
public:
    // The dialog is also the QObject parent, so Qt deletes the validator together with it.
    explicit FitsBoxValidator(CPlaylistNameDlg* dialog) : QValidator(dialog), dialog_(dialog) {}

    // Invalid, unlike Intermediate, makes the line edit drop the change at once. The room is
    // measured on each call, so a changed font or style counts from the next key: with 140 pixels
    // of room, text 140 wide passes and 141 is refused.
    State validate(QString& input, int&) const override {
        return CPlaylistNameDlg::fitsWidth(dialog_->edit()->fontMetrics(), input,
                                           dialog_->textRoom())
                   ? Acceptable
                   : Invalid;
    }

private:
    CPlaylistNameDlg* dialog_;
};

}  // namespace

// CustomizeWindowHint with only the title hint asks for a title bar without a system menu or a
// close button.
CPlaylistNameDlg::CPlaylistNameDlg(SaveFunction save, QWidget* parent)
    : QDialog(parent, Qt::Dialog | Qt::CustomizeWindowHint | Qt::WindowTitleHint),
      save_(std::move(save)) {
    KeyboardDialog::attach(this);
    setWindowTitle(QStringLiteral("Name your playlist..."));
    setFixedSize(dluX(186), dluY(46));

    // The caption again inside the box: where the desktop draws no title bar, the box would
    // not say what it asks for.
    auto* caption = new QLabel(QStringLiteral("Name:"), this);
    caption->setGeometry(dluRect(6, 8, 37, 10));
    edit_ = new QLineEdit(this);
    edit_->setObjectName("403");
    caption->setBuddy(edit_);
    edit_->setGeometry(dluRect(45, 6, kEditWidthDlu, 14));
    // Set after edit_ has its value, because validate() reaches the edit through the dialog.
    edit_->setValidator(new FitsBoxValidator(this));
    okButton_ = new QPushButton(QStringLiteral("OK"), this);
    okButton_->setObjectName("1");
    okButton_->setGeometry(dluRect(37, 26, 50, 14));
    okButton_->setDefault(true);
    cancelButton_ = new QPushButton(QStringLiteral("Cancel"), this);
    cancelButton_->setObjectName("2");
    cancelButton_->setGeometry(dluRect(99, 26, 50, 14));
    setTabOrder(edit_, okButton_);
    setTabOrder(okButton_, cancelButton_);
    edit_->setFocus(Qt::OtherFocusReason);

    connect(okButton_, &QPushButton::clicked, this, [this] { OnOK(); });
    connect(cancelButton_, &QPushButton::clicked, this, [this] { done(IDCANCEL); });
}

CPlaylistNameDlg::~CPlaylistNameDlg() = default;

bool CPlaylistNameDlg::fitsWidth(const QFontMetrics& metrics, const QString& text, int room) {
    return metrics.horizontalAdvance(text) <= room;
}

int CPlaylistNameDlg::textRoom() const {
    // The line edit's text area: its width less the frame and the fixed side margins it keeps
    // for the cursor.
    QStyleOptionFrame option;
    // Filled by hand because QLineEdit keeps its own initStyleOption protected.
    option.initFrom(edit_);
    option.rect = edit_->rect();
    option.lineWidth = edit_->hasFrame() ? edit_->style()->pixelMetric(QStyle::PM_DefaultFrameWidth,
                                                                       &option, edit_)
                                         : 0;
    const QRect text = edit_->style()->subElementRect(QStyle::SE_LineEditContents, &option, edit_);
    const QMargins margins = edit_->textMargins();
    // Two pixels on each side and one more, 5 in all: a contents rectangle 150 wide without text
    // margins leaves 145.
    constexpr int kCursorMargins = 2 * 2 + 1;
    return text.width() - margins.left() - margins.right() - kCursorMargins;
}

// The name is stored first, so name() is already right while the save function runs and after the
// box closes. An empty save function is skipped, since calling it would throw.
void CPlaylistNameDlg::OnOK() {
    name_ = fromQString(edit_->text());
    if (save_)
        save_(name_);
    done(IDOK);
}

void CPlaylistNameDlg::accept() {
    OnOK();
}

// QDialog calls this for Esc; its own version would end with Rejected, which is 0, and not with
// IDCANCEL.
void CPlaylistNameDlg::reject() {
    done(IDCANCEL);
}
