/*
 * Asks for a line of text or for a confirmation with one fixed-size dialog. askText and confirm
 * each store their strings, raise a mode flag and go through runModal, which fills the controls
 * before the event loop starts. Both ways out, OnOK and OnCancel, drop the flags and the prompt
 * again, so that a second call on the same object does not start in the first one's mode.
 */
#include "controls/dialogs/CGetTextFieldDlg.h"

#include <QLabel>
#include <QLineEdit>
#include <QPushButton>

#include "controls/window/WinMapping.h"
#include "controls/window/KeyboardDialog.h"

CGetTextFieldDlg::CGetTextFieldDlg(QWidget* parent)
    : QDialog(parent, Qt::Dialog | Qt::CustomizeWindowHint | Qt::WindowTitleHint) {
    KeyboardDialog::attach(this);
    setFixedSize(dluX(186), dluY(50));
    setWindowTitle(QStringLiteral("GetTextField"));

    edit_ = new QLineEdit(this);
    edit_->setObjectName("351");
    edit_->setGeometry(dluRect(17, 4, 151, 14));
    okButton_ = new QPushButton(tr("OK"), this);
    okButton_->setObjectName("1");
    okButton_->setGeometry(dluRect(34, 29, 50, 14));
    okButton_->setDefault(true);
    cancelButton_ = new QPushButton(tr("Cancel"), this);
    cancelButton_->setObjectName("2");
    cancelButton_->setGeometry(dluRect(101, 29, 50, 14));
    promptStatic_ = new QLabel(this);
    promptStatic_->setObjectName("558");
    promptStatic_->setGeometry(dluRect(9, 3, 168, 21));
    promptStatic_->setAlignment(Qt::AlignLeft | Qt::AlignTop);
    promptStatic_->setWordWrap(true);
    // The edit is the first tab stop; the static takes no focus.
    setTabOrder(edit_, okButton_);
    setTabOrder(okButton_, cancelButton_);

    connect(okButton_, &QPushButton::clicked, this, [this] { OnOK(); });
    connect(cancelButton_, &QPushButton::clicked, this, [this] { OnCancel(); });
}

CGetTextFieldDlg::~CGetTextFieldDlg() = default;

int CGetTextFieldDlg::askText(const CString& title, CString& value) {
    title_ = title;
    value_ = value;
    askMode_ = true;
    const int result = runModal();
    value = value_;
    return result;
}

int CGetTextFieldDlg::confirm(const CString& title, const CString& prompt) {
    title_ = title;
    prompt_ = prompt;
    confirmMode_ = true;
    return runModal();
}

int CGetTextFieldDlg::runModal() {
    OnInitDialog();
    return exec();
}

void CGetTextFieldDlg::OnInitDialog() {
    edit_->setText(toQString(value_));
    setWindowTitle(toQString(title_));
    promptStatic_->setText(toQString(prompt_));
    // The edit and the prompt lie over each other, so each mode shows just one: askText the edit,
    // confirm the prompt.
    edit_->setVisible(!confirmMode_ || askMode_);
    promptStatic_->setVisible(!askMode_);
    // The dialog itself is not shown yet, so isVisible would still be false here.
    if (edit_->isVisibleTo(this)) {
        edit_->selectAll();
        edit_->setFocus(Qt::OtherFocusReason);
    }
}

void CGetTextFieldDlg::OnOK() {
    askMode_ = confirmMode_ = false;
    prompt_.Empty();
    value_ = fromQString(edit_->text());
    done(IDOK);
}

void CGetTextFieldDlg::OnCancel() {
    askMode_ = confirmMode_ = false;
    prompt_.Empty();
    value_.Empty();
    done(IDCANCEL);
}

// QDialog's own accept and reject would end with 1 and 0 and leave value_ and the flags as they
// were; Esc comes in through reject.
void CGetTextFieldDlg::accept() {
    OnOK();
}

void CGetTextFieldDlg::reject() {
    OnCancel();
}
