// The prompter of the program with a window: AppMessageBox shows a CMessageDlg. The box always
// runs on the user-interface thread; a box asked for on another thread (a library task) is
// handed to the user-interface thread and the asking thread waits there for the answer, so
// the user-interface thread must keep its event loop running meanwhile (it does while a
// progress dialog is up), and must never wait for that thread itself.
//
// While a box is up and a main window exists, the box is the remote control's active window.
#pragma once

#include "util/AppMessageBox.h"

class QtPrompter : public Prompter {
public:
    // 1 for OK, 0 for Cancel, Esc or Exit; 0 also when there is no QApplication to show a
    // box with (logged).
    int prompt(const MessageBoxRequest& box) override;

private:
    static int showBox(const MessageBoxRequest& box);
};
