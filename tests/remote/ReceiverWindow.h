// Handles a receiver's message as the main window does: keeps the functions it would dispatch
// and the notices it would put in the status line, both as the message brings them.
#pragma once

#include <QWidget>
#include <string>
#include <vector>

#include "controls/window/AppMessages.h"
#include "controls/window/CWnd.h"
#include "remote/RemoteKeyMessage.h"

class ReceiverWindow : public QWidget, public CWnd {
public:
    ReceiverWindow() : CWnd(this) {}

    std::vector<int> dispatched;
    std::vector<int> repeats;  // the functions of dispatched that came as repeats
    std::vector<std::string> notices;
    int messages = 0;

protected:
    LRESULT onAppMessage(const AppMessage& m) override {
        if (m.message != WM_APP_REMOTE_KEY)
            return 0;
        ++messages;
        const RemoteKeyMessage key = RemoteKeyMessage::read(m);
        if (key.function != -1)
            dispatched.push_back(key.function);
        if (key.repeat)
            repeats.push_back(key.function);
        if (!key.notice.IsEmpty())
            notices.push_back(key.notice.str());
        return 0;
    }
};
