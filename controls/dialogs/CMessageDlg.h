// The program's message box: the text in a read-only edit, OK and, when asked for, Cancel. The
// box sizes itself to its text when it is first shown, within the main window's last layout
// rectangle (640 x 480 while there is no main window), and never becomes smaller than its
// template size. The text is shown in the borderless edit 244 while it fits and in edit 431,
// with frame and scroll bars, when it does not.
//
// It ends with 1 for OK (the button, Enter, the remote's Select) and 0 for Cancel, Esc or the
// remote's Exit. It writes nothing to the log: AppMessageBox has done so when asked.
// User-interface thread only; QtPrompter brings boxes asked for on other threads here.
#pragma once

#include <QDialog>
#include <QFont>
#include <QSize>

#include "controls/window/CWnd.h"
#include "controls/window/NavTarget.h"
#include "controls/window/NavWindow.h"
#include "util/AppMessageBox.h"

class QPlainTextEdit;
class QPushButton;
class QSizeGrip;

class CMessageDlg : public QDialog, public CWnd, public NavWindow {
    Q_OBJECT
public:
    // The title, text, Cancel and tab stops come from the request (its logText is not used).
    explicit CMessageDlg(const MessageBoxRequest& box, QWidget* parent = nullptr);
    ~CMessageDlg() override;

    // Tab-stop interval of both edits in dialog units; 0 keeps the edits' default.
    void setTabStops(int tabStop);

    // Shows the box modally and returns its end code; afterwards the focus goes back to the
    // widget that had it when the box opened, when that widget still exists.
    int DoModal();

    // The remote control's keys while the box is the active window. Up and Down scroll the
    // visible edit by 5 lines, Left and Right by 10 characters.
    // The router's target while the box is active: the visible edit.
    NavTarget* navTarget() override;
    void navSelect() override;
    void navExit() override;
    void navUp();
    void navDown();
    void navLeft() override;
    void navRight() override;

    // The edit that shows the text now: 244 or 431 (244 before the first layout).
    QPlainTextEdit* currentEdit() const { return currentEdit_; }
    // The window size from the template; the box never becomes smaller.
    QSize minimumBoxSize() const { return QSize(minWidth_, minHeight_); }
    // The text's extent in the edits' font: the widest line by the height of all lines.
    QSize measureText() const;

    void setVisible(bool visible) override;
    void accept() override;
    void reject() override;

protected:
    void resizeEvent(QResizeEvent* event) override;
    void changeEvent(QEvent* event) override;

private:
    void OnInitDialog();
    void OnOK();
    void OnCancel();
    void layoutControls();
    void initGrip();
    void updateGripPos();
    QFont boxFont() const;
    QRect boundingRect() const;
    void scrollBy(int lines, int characters);

    QString text_;
    bool showCancel_;
    int tabStop_ = 0;
    bool initialised_ = false;
    int minWidth_;
    int minHeight_;

    QPlainTextEdit* plainEdit_;
    QPlainTextEdit* scrollEdit_;
    QPlainTextEdit* currentEdit_;
    NavTarget navTarget_;
    QPushButton* okButton_;
    QPushButton* cancelButton_;
    QSizeGrip* grip_ = nullptr;
};
