// Handles a receiver's message as the main window does: reads it through the current receiver
// and keeps the functions it would dispatch and the notices it would put in the status line.
#pragma once

#include <QWidget>
#include <string>
#include <vector>

#include "controls/window/AppMessages.h"
#include "controls/window/CWnd.h"
#include "remote/RemoteReceiver.h"

class ReceiverWindow : public QWidget, public CWnd {
public:
    ReceiverWindow() : CWnd(this) {}

    // The receiver read; the current one while unset.
    RemoteReceiver* receiver = nullptr;
    std::vector<int> dispatched;
    std::vector<std::string> notices;
    int messages = 0;

protected:
    LRESULT onAppMessage(const AppMessage& m) override {
        if (m.message != WM_APP_REMOTE_KEY)
            return 0;
        ++messages;
        RemoteReceiver* r = receiver ? receiver : RemoteReceiver::getReceiver();
        int index = -1;
        r->read(m.wParam, m.lParam, &index);
        if (index != -1)
            dispatched.push_back(index);
        if (const CString notice = r->takeNotice(); !notice.IsEmpty())
            notices.push_back(notice.str());
        return 0;
    }
};
