// A small modal dialog that asks for one line of text (askText) or asks a question
// (confirm), with OK and Cancel. The caller gives the window title each time. The object may
// be used again after either call. User-interface thread only.
#pragma once

#include <QDialog>

#include "platform/CString.h"

class QLabel;
class QLineEdit;
class QPushButton;

class CGetTextFieldDlg : public QDialog {
    Q_OBJECT
public:
    explicit CGetTextFieldDlg(QWidget* parent = nullptr);
    ~CGetTextFieldDlg() override;

    // Proposes value, selected in the edit. IDOK (1) after OK or Enter, with value the edit's
    // text; IDCANCEL (2) after Cancel or Esc, with value empty.
    int askText(const CString& title, CString& value);
    // Shows prompt, word-wrapped in place of the edit; IDOK (1) or IDCANCEL (2).
    int confirm(const CString& title, const CString& prompt);

    void accept() override;
    void reject() override;

private:
    int runModal();
    void OnInitDialog();
    void OnOK();
    void OnCancel();

    QLineEdit* edit_;
    QPushButton* okButton_;
    QPushButton* cancelButton_;
    QLabel* promptStatic_;

    CString value_;
    CString title_;
    CString prompt_;
    bool askMode_ = false;
    bool confirmMode_ = false;
};
