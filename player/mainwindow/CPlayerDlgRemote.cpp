// The main window and the remote control: the receiver's messages, the remote's functions as
// commands, and the remote's keys in the help box.
#include "player/mainwindow/CPlayerDlg.h"

#include "player/commands/MainCommands.h"
#include "remote/RemoteKeyMessage.h"
#include "remote/RemoteReceiver.h"
#include "util/AppMessageBox.h"
#include "util/Logger.h"

// The receiver posted a key it decoded, news of its device, or both.
LRESULT CPlayerDlg::OnSerialMsg(const AppMessage& message) {
    ScopeTrace trace("OnSerialMsg ");
    const RemoteKeyMessage key = RemoteKeyMessage::read(message);
    // The receiver lost its device or has it back.
    if (!key.notice.IsEmpty())
        showMessage(key.notice);
    HandleIRMessage(key.function, key.repeat);
    return 0;
}

// A receiver that will not open says why itself; the window goes on without it.
void CPlayerDlg::startRemoteReceiver() {
    RemoteReceiver::startReceiver(this);
}

int CPlayerDlg::HandleIRMessage(int function, bool repeat) {
    ScopeTrace trace("HandleIRMessage");
    if (remoteCommand(function) == MainCommand::kNone)
        return 0;
    // While a modal window is open the transport keys still run, navigation goes to a box the
    // remote drives and the other keys are dropped; a dropped key still counts as the user's
    // presence below.
    if (const CString refused = commands_->runRemoteCommand(function, this, repeat);
        !refused.IsEmpty())
        showMessage(refused);
    if (options_.screenSaver)
        options_.screenSaver->reset();
    if (isMinimized())
        showNormal();
    return 0;
}

void CPlayerDlg::OnMenuHelp() {
    ScopeTrace trace("OnMenuHelp");
    std::vector<RemoteHelpText::Key> keys;
    if (remoteKeys_) {
        keys = remoteKeys_();
    } else if (const RemoteReceiver* receiver = RemoteReceiver::getReceiver()) {
        for (int key = 0; key < receiver->keyCount(); ++key) {
            RemoteHelpText::Key texts;
            receiver->getKeyText(key, texts.description, texts.onRemote);
            keys.push_back(texts);
        }
    }
    AppMessageBox("Remote Control Help", RemoteHelpText::build(keys), FALSE, FALSE, 60);
}
