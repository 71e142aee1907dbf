/*
 * Connects the controls of a settings page with the current remote receiver and the settings
 * store. createWindow fills the page through OnInitDialog and initialize, which start the receiver
 * on the page's window; remote keys then arrive in OnRemoteMsg. Picks of type, port, device or
 * mode change the members or the receiver and then call refresh, which reads the controls back,
 * lets remotePageRules judge a snapshot of the state and shows the result. rememberReceiver notes
 * what the receiver held after its start; OnOK gives the key texts to the receiver, and
 * storeChanges writes what differs from that note.
 */
#include "remote/CConfigIrman.h"

#include <QComboBox>
#include <QGroupBox>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QPushButton>
#include <QRadioButton>

#include <utility>
#include <vector>

#include "platform/HexDigit.h"
#include "platform/Registry.h"
#include "remote/LinuxInputDevices.h"
#include "remote/ReceiverTypes.h"
#include "remote/RemoteKeyMessage.h"
#include "remote/RemotePageRules.h"
#include "remote/RemotePageWindow.h"
#include "remote/RemoteReceiver.h"
#include "util/AppMessageBox.h"
#include "util/KVMap.h"
#include "util/Logger.h"
#include "util/Settings.h"
#include "util/SettingsAlert.h"
#include "util/SettingsNames.h"

namespace {

QString qt(const CString& text) {
    return QString::fromUtf8(text.c_str());
}
CString cs(const QString& text) {
    return CString(text.toUtf8().constData());
}

// The value names of a key's code and texts: "%03d" and a suffix.
CString keyValueName(int key, const char* suffix) {
    // Key 7 gives "007" and the suffix: the zeros keep the names three digits wide.
    CString name;
    name.Format("%03d%s", key, suffix);
    return name;
}

// The key path of a receiver type whose port is a device or socket path; null for the others.
const char* devicePortKeyPath(const ReceiverType& type) {
    const bool path = type.port == ReceiverPort::kInputDevice || type.port == ReceiverPort::kSocket;
    return path ? type.keyPath : nullptr;
}

// The device or socket of a type as the page offers it: the running receiver's when it is of
// that type, else the stored one (the type's default while none is stored).
CString chosenDevice(const ReceiverType& type) {
    const char* keyPath = devicePortKeyPath(type);
    if (!keyPath)
        return "";
    const RemoteReceiver* receiver = RemoteReceiver::getReceiver();
    CString port;
    // The key path, not the stored type, tells which receiver runs: after a pick in the type list
    // the former one can still be current until Initialize.
    if (receiver->keyPath() == keyPath) {
        port = receiver->getPort();
    } else {
        port = Settings(keyPath).readText(settings::kPort, settings::kPortDefault);
    }
    if (port.IsEmpty() && type.defaultPort)
        port = type.defaultPort;
    return port;
}

const ReceiverType& storedType() {
    return receiverType(RemoteReceiver::getType());
}

std::vector<BYTE> codeBytes(const CString& hex) {
    std::vector<BYTE> bytes;
    // Two digits make one byte: "1A2F" gives 1 * 16 + 10 = 26 and 2 * 16 + 15 = 47. A last digit
    // without a partner is dropped, and an empty text gives no bytes.
    for (int i = 0; i + 1 < hex.GetLength(); i += 2) {
        bytes.push_back(static_cast<BYTE>(hexDigitValue(hex[i]) * 16 + hexDigitValue(hex[i + 1])));
    }
    return bytes;
}

}  // namespace

CConfigIrman::CConfigIrman(CWnd*) {}

CConfigIrman::~CConfigIrman() = default;

void CConfigIrman::dumpSettings(KVMap& settings) {
    settings.set("RemoteType", RemoteReceiver::getTypeName());
}

QWidget* CConfigIrman::createWindow(QWidget* parent) {
    // window_ has to be set before OnInitDialog, which starts the receiver on it and fills its
    // controls.
    window_ = new RemotePageWindow(*this, parent);
    OnInitDialog();
    return window_;
}

// The page object outlives its window, so the pointer is cleared and the methods that touch
// controls test it first. The waiting function is forgotten too, or a later message could be taken
// for the end of its learning.
void CConfigIrman::windowDestroyed() {
    window_ = nullptr;
    m_waitingKey = -1;
}

bool CConfigIrman::onApply() {
    OnOK();
    return true;
}

void CConfigIrman::markModified() {
    if (modified)
        modified();
}

void CConfigIrman::OnInitDialog() {
    m_typeChanged = FALSE;
    // Opening the page changes nothing to store: Apply stays off.
    initialize(false);
    // The page opens again as it was left: learning, when Learn was chosen, as soon as the
    // receiver can learn (an Irman once it has answered).
    learnAgain_ = learnChosen_;
    // initialize returns before its own load when no receiver started, so the delay, port and key
    // texts are fetched here in either case.
    loadFromReceiver(false);
    if (window_) {
        const QSignalBlocker blocker(window_->typeList);
        window_->typeList->setCurrentRow(receiverRow(RemoteReceiver::currentType()));
    }
    membersToControls();
    refresh();
    showDevices();
}

void CConfigIrman::OnInitialize() {
    initialize(true);
}

void CConfigIrman::initialize(bool asked) {
    learnAgain_ = false;
    m_status = "Uninitialized";
    RemoteReceiver* receiver = RemoteReceiver::startReceiver(window_);
    // Started, the receiver holds what the store holds, whether its device opened or not.
    rememberReceiver();
    m_learnMode = FALSE;
    m_testMode = FALSE;
    m_waitingKey = -1;
    if (window_)
        window_->checkModeRadios(false, false);
    if (!receiver) {
        CString text = "unable to initialize Remote Receiver.\r\nCheck jukovant.log for details.";
        if (const ReceiverType& type = storedType(); !type.driven)
            text += CString("\r\n") + type.name + " not supported yet.";
        AppMessageBox("Remote Receiver Error", text, TRUE, FALSE, 0);
        // A receiver that says why it did not open has started all the same: it waits for
        // its device, and the status says what it waits for.
        if (!RemoteReceiver::getReceiver()->problem().IsEmpty()) {
            m_typeChanged = FALSE;
            membersToControls();
            refresh();
            showDevices();
        }
        return;
    }
    m_typeChanged = FALSE;
    if (window_)
        window_->readValue->clear();
    // From 0 the next press counts as 1 whichever key it is, so m_lastReadKey needs no reset.
    m_readCount = 0;
    membersToControls();
    refresh();
    showDevices();
    if (asked)
        markModified();
    loadFromReceiver(false);
}

// Copies the delay, the texts and a port that is not empty from the current receiver to the page.
// clearKeys blanks the texts and the learned marks on the page without touching the receiver's
// own.
void CConfigIrman::loadFromReceiver(bool clearKeys) {
    RemoteReceiver* receiver = RemoteReceiver::getReceiver();
    if (!receiver->getPort().IsEmpty())
        m_port = receiver->getPort();
    m_keySuppress = static_cast<int>(receiver->interKeyDelay());
    for (int k = 0; k < receiver->keyCount(); ++k) {
        CString desc, remote;
        receiver->getKeyText(k, desc, remote);
        m_desc[k] = clearKeys ? CString() : remote;
        if (window_) {
            window_->descEdits[k]->setText(qt(m_desc[k]));
            if (clearKeys)
                window_->learnedLabels[k]->clear();
        }
    }
    if (window_)
        window_->keySuppressEdit->setText(QString::number(m_keySuppress));
    controlsToMembers();
}

void CConfigIrman::controlsToMembers() {
    if (!window_)
        return;
    m_status = cs(window_->statusLabel->text());
    // toInt gives 0 on failure, so without ok an emptied field would set the delay to 0.
    bool ok = false;
    const int value = window_->keySuppressEdit->text().toInt(&ok);
    // A text that is no number from 0 to 999 leaves the delay as it was.
    if (ok && value >= 0 && value <= kMaxKeySuppress)
        m_keySuppress = value;
    for (int k = 0; k < kRemoteFunctionCount; ++k) m_desc[k] = cs(window_->descEdits[k]->text());
}

void CConfigIrman::membersToControls() {
    if (!window_)
        return;
    window_->statusLabel->setText(qt(m_status));
    // setText moves the cursor to the end, so a field that already agrees is left alone. A typed
    // "007" was read as 7 and becomes "7"; "1000" was refused and gives way to the last valid
    // delay.
    if (window_->keySuppressEdit->text() != QString::number(m_keySuppress))
        window_->keySuppressEdit->setText(QString::number(m_keySuppress));
    for (int k = 0; k < kRemoteFunctionCount; ++k) {
        if (window_->descEdits[k]->text() != qt(m_desc[k]))
            window_->descEdits[k]->setText(qt(m_desc[k]));
    }
    window_->checkModeRadios(m_learnMode, m_testMode);
}

// Gathers in one value what the rules decide on. currentType belongs to the running receiver and
// storedType is the one picked; the two can differ until Initialize.
RemotePageState CConfigIrman::currentState() const {
    RemotePageState s;
    RemoteReceiver* receiver = RemoteReceiver::getReceiver();
    s.currentType = RemoteReceiver::currentType();
    s.storedType = RemoteReceiver::getType();
    s.receiverExists = receiver != nullptr;
    s.receiverOpen = receiver && receiver->isOpen();
    s.receiverPortSet = receiver && receiver->isPortSet();
    if (receiver) {
        s.receiverPort = receiver->getPort();
        s.receiverProblem = receiver->problem();
    }
    s.typeChanged = m_typeChanged;
    s.learnMode = m_learnMode;
    s.testMode = m_testMode;
    s.pagePort = m_port;
    s.status = m_status;
    for (int k = 0; k < kRemoteFunctionCount; ++k)
        s.learned[k] = receiver && receiver->isLearned(k);
    return s;
}

void CConfigIrman::refresh() {
    // The controls are read first, to keep what the user typed. A caller that has set m_status,
    // m_keySuppress or m_desc must therefore call membersToControls before refresh, or the old
    // control text overwrites the new value.
    controlsToMembers();
    // A first run of the rules tells whether the receiver can learn by now. If so, the wish to
    // learn is used up, and the second run below judges the state with learn mode on.
    if (learnAgain_ && !m_testMode && remotePageRules(currentState()).modesEnabled) {
        learnAgain_ = false;
        m_learnMode = TRUE;
    }
    const RemotePageView view = remotePageRules(currentState());
    m_status = view.status;
    m_port = view.pagePort;
    if (!window_)
        return;
    for (int k = 0; k < kRemoteFunctionCount; ++k) {
        window_->functionButtons[k]->setEnabled(view.functionsEnabled);
        window_->descEdits[k]->setEnabled(view.functionsEnabled);
        window_->learnedLabels[k]->setText(view.learned[k] ? "learned" : "");
    }
    window_->learnRadio->setEnabled(view.modesEnabled);
    window_->testRadio->setEnabled(view.modesEnabled);
    window_->keySuppressEdit->setEnabled(view.modesEnabled);
    window_->initializeButton->setEnabled(view.initializeEnabled);
    window_->checkPortRadio(view.portRadio);
    window_->portGroup->setVisible(view.portsVisible);
    window_->showDeviceChoice(view.inputDevicesVisible, view.socketVisible);
    window_->readLabel->setVisible(view.readVisible);
    window_->readValue->setVisible(view.readVisible);
    membersToControls();
}

// The pick is stored at once, but here the running receiver is replaced just for kTypeNone; other
// types wait for Initialize.
void CConfigIrman::OnSelchangeType() {
    m_typeChanged = TRUE;
    m_status = "";
    m_waitingKey = -1;
    const int row = window_ ? window_->typeList->currentRow() : 0;
    const std::span<const ReceiverType> types = receiverTypes();
    // Row -1, when nothing is selected, or a row past the table falls back to the first type.
    const bool listed = row >= 0 && row < static_cast<int>(types.size());
    const ReceiverType& type = listed ? types[static_cast<size_t>(row)] : types.front();
    logger.log("irtype:", type.name);
    RemoteReceiver::setType(type.type);
    if (type.keyPath) {
        // The page shows 0 for a receiver that never stored its delay, whatever the receiver
        // itself takes then.
        Settings key(type.keyPath);
        m_keySuppress = static_cast<int>(key.readNumber(settings::kInterKeyDelay, 0));
        if (type.port == ReceiverPort::kSerial)
            m_port = key.readText(settings::kPort, settings::kPortDefault);
        else if (devicePortKeyPath(type))
            m_port = chosenDevice(type);
    }
    membersToControls();
    if (RemoteReceiver::getType() == RemoteReceiver::kTypeNone) {
        RemoteReceiver::startReceiver(window_);
        rememberReceiver();
    }
    refresh();
    showDevices();
    // refresh has just set the learned marks from the receiver, which may still be the former
    // type's, so clearing them has to come after it.
    loadFromReceiver(true);
    markModified();
}

void CConfigIrman::OnLearnClicked() {
    m_learnMode = TRUE;
    m_testMode = FALSE;
    learnChosen_ = true;
    learnAgain_ = false;
    refresh();
    markModified();
}

void CConfigIrman::OnTestClicked() {
    m_testMode = TRUE;
    m_learnMode = FALSE;
    learnChosen_ = false;
    learnAgain_ = false;
    // A function that waited is given up, so OnRemoteMsg does not treat the next key as the end of
    // its learning.
    m_waitingKey = -1;
    controlsToMembers();
    applyKeySuppress();
    refresh();
    markModified();
}

void CConfigIrman::applyKeySuppress() {
    RemoteReceiver::getReceiver()->setInterKeyDelay(static_cast<DWORD>(m_keySuppress));
}

void CConfigIrman::OnPortClicked(int port) {
    CString name;
    name.Format("COM%d", port);
    RemoteReceiver::getReceiver()->setPort(name);
    m_status = "Uninitialized";
    membersToControls();
    refresh();
    markModified();
}

void CConfigIrman::OnDeviceChosen(const QString& path) {
    const ReceiverType& type = storedType();
    const char* keyPath = devicePortKeyPath(type);
    const CString port = cs(path.trimmed());
    // Choosing the device in use again must not reset the status or reach setPort, which closes
    // the connection in a DescriptorReceiver.
    if (!keyPath || port.IsEmpty() || port == chosenDevice(type))
        return;
    logger.log("remote device:", port);
    RemoteReceiver* receiver = RemoteReceiver::getReceiver();
    if (receiver->keyPath() == keyPath) {
        receiver->setPort(port);
    } else {
        // The receiver of the picked type starts with Initialize and reads its port then.
        Settings(keyPath).writeText(settings::kPort, port);
    }
    m_port = port;
    m_status = "Uninitialized";
    membersToControls();
    refresh();
    markModified();
}

void CConfigIrman::showDevices() {
    if (!window_)
        return;
    const ReceiverType& type = storedType();
    const CString chosen = chosenDevice(type);
    if (type.port == ReceiverPort::kSocket) {
        window_->socketEdit->setText(qt(chosen));
        return;
    }
    if (type.port != ReceiverPort::kInputDevice)
        return;
    QComboBox* combo = window_->inputDeviceCombo;
    combo->clear();
    int current = -1;
    for (const LinuxInputDevices::Entry& device : LinuxInputDevices::list()) {
        // count() before addItem is the index the new item gets: with two items in the list the
        // third gets 2.
        if (device.path == chosen)
            current = combo->count();
        combo->addItem(qt(device.label), qt(device.path));
    }
    // A device that is unplugged now (or lies elsewhere) is still the one the receiver uses.
    if (current == -1 && !chosen.IsEmpty()) {
        current = combo->count();
        combo->addItem(qt(chosen), qt(chosen));
    }
    combo->setCurrentIndex(current);
}

// Runs while the user types: the delay acts on the receiver at once, and the text is not rewritten
// under the cursor. The page counts as modified when the field is left.
void CConfigIrman::OnKeySuppressChanged() {
    controlsToMembers();
    applyKeySuppress();
}

void CConfigIrman::OnKeySuppressKillFocus() {
    controlsToMembers();
    applyKeySuppress();
    markModified();
}

void CConfigIrman::OnFunctionButton(int key) {
    if (m_learnMode && window_) {
        window_->learnedLabels[key]->setText("reading...");
        // learn starts the wait; the code comes later, and OnRemoteMsg recognises the end of the
        // wait through m_waitingKey.
        RemoteReceiver::getReceiver()->learn(key);
        m_waitingKey = key;
    }
    markModified();
}

LRESULT CConfigIrman::OnRemoteMsg(const AppMessage& message) {
    ScopeTrace trace("CConfigIrman::OnRemoteMsg");
    // News of the device in the message is the page's status, which the refresh below shows.
    const RemoteKeyMessage key = RemoteKeyMessage::read(message);
    // A notice from DescriptorReceiver::tell carries function -1. With no function waiting for a
    // code it passes both branches below and just refreshes the page.
    const int index = key.function;
    RemoteReceiver* receiver = RemoteReceiver::getReceiver();
    bool changed = false;
    if (m_learnMode && m_waitingKey >= 0 && receiver->learnIndex() == -1) {
        // The receiver no longer waits: this key's code is the one it stored, or one that
        // another function has already. Learned, the next function waits for Select.
        const int learned = std::exchange(m_waitingKey, -1);
        changed = true;
        // m_waitingKey is -1 by now, so a message that comes while the box of settleConflict waits
        // for an answer does not end the learning twice. After function 3 the focus goes to button
        // 4; after the last one, or when the code stays with its holder, it does not move.
        if (settleConflict(*receiver) && window_ && learned + 1 < kRemoteFunctionCount)
            window_->functionButtons[learned + 1]->setFocus(Qt::TabFocusReason);
    } else if (index >= 0 && index < receiver->keyCount()) {
        // Test mode counts the presses a key was read for, not its repeats.
        if (m_testMode && !key.repeat) {
            showReadKey(index);
            changed = true;
        }
        // The range test relies on the moving keys lying together from kRemoteUp to kRemoteSelect.
        const bool moves = index >= kRemoteUp && index <= kRemoteSelect;
        if (idleKeyHandler_ && (!m_testMode || moves))
            idleKeyHandler_(index, key.repeat);
    }
    refresh();
    if (changed)
        markModified();
    return 0;
}

bool CConfigIrman::settleConflict(RemoteReceiver& receiver) {
    const RemoteReceiver::LearnConflict conflict = receiver.learnConflict();
    if (conflict.key < 0)
        return true;
    const CString key = kRemoteFunctionNames[conflict.key];
    const CString holder = kRemoteFunctionNames[conflict.holder];
    logger.write("Remote: the code read for", key, "is learned for", holder, "already");
    const bool move = AppMessageBox("Remote",
                                    "That key is learned for " + holder + " already.\r\n\r\n" +
                                        "OK moves it to " + key + ", and " + holder +
                                        " is no longer learned.\r\nCancel keeps it for " +
                                        holder + ".",
                                    FALSE, TRUE, 0) == 1;
    // Both answers go to the receiver, as Cancel settles the conflict too, in favour of the
    // holder.
    receiver.settleConflict(move);
    if (move)
        logger.write("Remote: the key moves from", holder, "to", key);
    else
        logger.write("Remote: the key stays with", holder);
    return move;
}

void CConfigIrman::showReadKey(int index) {
    if (!m_testMode)
        return;
    if (index < 0 || index >= RemoteReceiver::getReceiver()->keyCount())
        return;
    // Pressing function 5 three times shows 1, 2 and 3; function 6 then starts at 1, and so does 5
    // after it.
    m_readCount = index == m_lastReadKey ? m_readCount + 1 : 1;
    m_lastReadKey = index;
    if (window_) {
        window_->readValue->setText(window_->functionButtons[index]->text() + ":" +
                                    QString::number(m_readCount));
    }
}

// The texts go to the receiver first, because storeChanges reads them back from it. Without a
// window the function's name and m_desc stand in for the controls.
void CConfigIrman::OnOK() {
    RemoteReceiver* receiver = RemoteReceiver::getReceiver();
    for (int k = 0; k < receiver->keyCount(); ++k) {
        const CString desc =
            window_ ? cs(window_->functionButtons[k]->text()) : CString(kRemoteFunctionNames[k]);
        const CString remote = window_ ? cs(window_->descEdits[k]->text()) : m_desc[k];
        receiver->setKeyText(k, desc, remote);
    }
    storeChanges(*receiver);
    m_testMode = FALSE;
}

// Has to run right after a start, before the page gives the receiver new values; otherwise
// storeChanges would take changed values for stored ones and skip them.
void CConfigIrman::rememberReceiver() {
    const RemoteReceiver* receiver = RemoteReceiver::getReceiver();
    m_storedKeyPath = receiver->keyPath();
    m_storedDelay = receiver->interKeyDelay();
    m_storedPort = receiver->getPort();
    for (int k = 0; k < kRemoteFunctionCount; ++k) {
        StoredKey& stored = m_storedKeys[k];
        stored.code = receiver->getCodeText(k);
        receiver->getKeyText(k, stored.desc, stored.remote);
    }
}

void CConfigIrman::storeChanges(RemoteReceiver& receiver) {
    if (receiver.keyPath().IsEmpty())
        return;
    SettingsAlert::Batch batch;
    // A receiver the page did not start itself: nothing is known of the store, so all of it
    // is written, as it always was.
    if (receiver.keyPath() != m_storedKeyPath) {
        receiver.save();
        rememberReceiver();
        return;
    }
    Settings key(receiver.keyPath());
    const DWORD delay = receiver.interKeyDelay();
    // The note changes after a successful write alone, so a value that failed still differs and is
    // tried again on the next OK. The same holds for the other values below.
    if (delay != m_storedDelay && key.writeNumber(settings::kInterKeyDelay, delay))
        m_storedDelay = delay;
    // Code and texts are compared one by one: if just the remote text of key 4 changed, the sole
    // write for that key is "004" with kKeyRemoteSuffix.
    for (int k = 0; k < receiver.keyCount(); ++k) {
        StoredKey& stored = m_storedKeys[k];
        const CString code = receiver.getCodeText(k);
        const std::vector<BYTE> bytes = codeBytes(code);
        if (!bytes.empty() && code != stored.code &&
            key.writeBytes(keyValueName(k, ""), bytes.data(), static_cast<int>(bytes.size())))
            stored.code = code;
        CString desc, remote;
        receiver.getKeyText(k, desc, remote);
        if (desc != stored.desc && key.writeText(keyValueName(k, settings::kKeyDescSuffix), desc))
            stored.desc = desc;
        if (remote != stored.remote &&
            key.writeText(keyValueName(k, settings::kKeyRemoteSuffix), remote))
            stored.remote = remote;
    }
    const CString port = receiver.getPort();
    if (port != m_storedPort && key.writeText(settings::kPort, port))
        m_storedPort = port;
}
