// What the Remote page's controls show after each of its actions, as a function of the
// receiver's and the page's state, so the rules can be checked without a window. Which port
// controls a type has comes from its row of the receiver table (ReceiverTypes).
#pragma once

#include <array>

#include "platform/CString.h"
#include "remote/RemoteFunction.h"

struct RemotePageState {
    int currentType = 0;  // the type of the receiver as last made or picked
    int storedType = 0;   // "RemoteReceiverType" as stored
    bool receiverExists = false;
    bool receiverOpen = false;
    bool receiverPortSet = false;
    CString receiverPort;
    CString receiverProblem;  // why the receiver is not open, when it says
    bool typeChanged = false;
    bool learnMode = false;
    bool testMode = false;
    CString pagePort;
    CString status;
    std::array<bool, kRemoteFunctionCount> learned{};
};

struct RemotePageView {
    // The function buttons and their description edits.
    bool functionsEnabled = false;
    // "learned" against each function, else nothing.
    std::array<bool, kRemoteFunctionCount> learned{};
    // The Learn and Test radios and the key-suppress edit.
    bool modesEnabled = false;
    CString status;
    bool initializeEnabled = false;
    CString pagePort;
    // The port radio to check: 1 to 8, 0 for none.
    int portRadio = 0;
    // The port radios (a serial port), the input device list and the socket path.
    bool portsVisible = false;
    bool inputDevicesVisible = false;
    bool socketVisible = false;
    bool readVisible = false;
};

RemotePageView remotePageRules(const RemotePageState& state);
