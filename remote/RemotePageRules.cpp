/*
 * Works out the page's whole view from one state, touching no control and keeping nothing between
 * calls. The status is assigned several times and the last assignment wins, so the order of those
 * steps is their priority.
 */
#include "remote/RemotePageRules.h"

#include "remote/ReceiverTypes.h"
#include "remote/RemoteReceiver.h"

RemotePageView remotePageRules(const RemotePageState& s) {
    RemotePageView v;
    const bool running = s.receiverExists && s.receiverOpen;
    v.functionsEnabled = s.currentType != RemoteReceiver::kTypeNone && running && s.learnMode;
    for (size_t k = 0; k < v.learned.size(); ++k) v.learned[k] = s.receiverExists && s.learned[k];

    v.status = s.status;
    v.modesEnabled = !s.typeChanged && running;
    if (v.modesEnabled)
        v.status = "Ok";
    else if (s.receiverExists && !s.receiverOpen && !s.receiverProblem.IsEmpty())
        v.status = s.receiverProblem;
    // A changed type hides "Ok" and the receiver's problem, and a stored type of None then blanks
    // even that.
    if (s.typeChanged)
        v.status = "Uninitialized";
    if (s.storedType == RemoteReceiver::kTypeNone)
        v.status = "";

    v.initializeEnabled = s.storedType != RemoteReceiver::kTypeNone &&
                          (s.typeChanged || (s.receiverExists && s.receiverPortSet));

    v.pagePort = s.receiverExists && !s.receiverPort.IsEmpty() ? s.receiverPort : s.pagePort;
    const std::string& port = v.pagePort.str();
    // "COM3" checks radio 3; "COM12" or a device path has another length and checks none.
    if (port.size() == 4 && port[3] >= '1' && port[3] <= '8')
        v.portRadio = port[3] - '0';

    const ReceiverPort kind = receiverType(s.currentType).port;
    v.portsVisible = kind == ReceiverPort::kSerial;
    v.inputDevicesVisible = kind == ReceiverPort::kInputDevice;
    v.socketVisible = kind == ReceiverPort::kSocket;
    v.readVisible = s.testMode;
    return v;
}
