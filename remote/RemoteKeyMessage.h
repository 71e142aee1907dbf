// What a receiver tells its window in its message (WM_APP_REMOTE_KEY): the function of a key
// it has accepted, already decoded, and news of the receiver for the status line. The window
// uses both as they arrive; it never asks the receiver again.
//
// wParam is the function's index, or kNoKey for a message that brings no key; lParam is 1 when
// the key is a repeat of a button held down (a function that repeats while held, see
// repeatsWhileHeld), else 0; the payload, when there is one, is the news as a CString ("Remote
// control receiver lost on COM1").
#pragma once

#include <any>

#include "controls/window/CWnd.h"
#include "platform/CString.h"
#include "remote/RemoteFunction.h"

struct RemoteKeyMessage {
    static constexpr WPARAM kNoKey = ~static_cast<WPARAM>(0);

    int function = -1;    // RemoteFunction; -1 when the message brings no key
    bool repeat = false;  // the key is held down: not its press but a repeat
    CString notice;       // "" when there is no news

    static RemoteKeyMessage read(const AppMessage& message) {
        RemoteKeyMessage key;
        if (message.wParam < static_cast<WPARAM>(kRemoteFunctionCount))
            key.function = static_cast<int>(message.wParam);
        key.repeat = key.function != -1 && message.lParam == 1;
        if (const auto* notice = std::any_cast<CString>(&message.payload))
            key.notice = *notice;
        return key;
    }
};
