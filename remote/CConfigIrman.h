// The "Remote" page of the settings sheet: the receiver type, the Irman's port, the input device
// of a Linux input receiver or the socket of LIRC, learning and testing the keys of the 26
// remote functions, and the key-suppress time (the repeat filter's inter-key delay).
//
// While the page's window exists the current receiver runs on it, so remote keys come to the
// page; the main window starts the receiver on itself again once the sheet has closed. The
// type and the port are stored when picked; codes, key descriptions and the delay on OK or
// Apply, and then only those that differ from what the receiver read from the store when the
// page started it (or from what OK wrote since), so that keys another instance saved
// meanwhile survive. dumpSettings needs no page and no window.
// User-interface thread only.
#pragma once

#include <QString>
#include <array>
#include <functional>

#include "controls/settings/SheetPage.h"
#include "platform/CString.h"
#include "platform/WinTypes.h"
#include "remote/RemoteFunction.h"

class CWnd;
class KVMap;
struct AppMessage;
class RemoteReceiver;
class RemotePageWindow;
struct RemotePageState;

class CConfigIrman : public SheetPage {
public:
    static constexpr int kMaxKeySuppress = 999;

    // The owner is not kept.
    explicit CConfigIrman(CWnd* owner);
    ~CConfigIrman() override;

    // Sets "RemoteType" to the stored receiver type's name.
    static void dumpSettings(KVMap& settings);

    QString pageTitle() const override { return "Remote"; }
    QWidget* createWindow(QWidget* parent) override;
    void windowDestroyed() override;
    bool onApply() override;
    void onCancel() override {}

    RemotePageWindow* window() const { return window_; }

    // The page's actions, called by its window.
    void OnInitDialog();
    void OnInitialize();
    void OnSelchangeType();
    void OnLearnClicked();
    void OnTestClicked();
    void OnPortClicked(int port);
    // An input device or lircd socket picked for the type shown: stored as its port, and the
    // running receiver of that type closed until Initialize.
    void OnDeviceChosen(const QString& path);
    void OnKeySuppressChanged();
    void OnKeySuppressKillFocus();
    void OnFunctionButton(int key);
    // A key from the remote. While a function waits for its code (Learn, then the function's
    // button) the key is that code and goes no further; once it is stored the focus goes on
    // to the next function's button, so that a whole remote is learned Select, key, Select,
    // key... Otherwise it goes to the idle key
    // handler, so that the remote alone moves round the page: in Test mode it also shows in
    // the Read field, and only the keys that move and press (Up, Down, Left, Right, Select)
    // go on, so that testing Exit or a transport key does not close the sheet or play.
    LRESULT OnRemoteMsg(const AppMessage& message);
    // Where the page's remote keys go (the sheet's own navigation, see OnRemoteMsg), with
    // whether each is the repeat of a held button; unset, they only show on the page in Test
    // mode.
    void setIdleKeyHandler(std::function<void(int function, bool repeat)> handler) {
        idleKeyHandler_ = std::move(handler);
    }
    // Stores the key texts and the receiver's codes and delay that changed; a failed write is
    // told in one box.
    void OnOK();

    CString m_status = "Uninitialized";
    int m_keySuppress = 0;
    BOOL m_learnMode = FALSE;
    BOOL m_testMode = FALSE;
    int m_lastReadKey = -1;
    // The function whose button was pressed in Learn mode and that waits for its code; -1.
    int m_waitingKey = -1;
    int m_readCount = 0;
    BOOL m_typeChanged = FALSE;
    CString m_port;

private:
    // One key of the receiver's table as its values are stored.
    struct StoredKey {
        CString code;  // hex, as getCodeText gives it
        CString desc;
        CString remote;
    };

    // Starts the receiver on the page; asked by the user (Initialize), the page counts as
    // changed.
    void initialize(bool asked);
    void loadFromReceiver(bool clearKeys);
    // Takes what the current receiver holds as what the store holds.
    void rememberReceiver();
    void storeChanges(RemoteReceiver& receiver);
    void refresh();
    // Fills the device list or the socket path for the type picked.
    void showDevices();
    void showReadKey(int index);
    // A code read in Learn mode that another function has already: the box asks whether it
    // moves to the function that waited for it. True when the code read was stored.
    bool settleConflict(RemoteReceiver& receiver);
    void controlsToMembers();
    void membersToControls();
    void markModified();
    void applyKeySuppress();
    RemotePageState currentState() const;

    RemotePageWindow* window_ = nullptr;
    std::function<void(int function, bool repeat)> idleKeyHandler_;
    // Learn was the mode chosen last (Test was not): the page opens learning again, once the
    // receiver can learn (learnAgain_ until then).
    bool learnChosen_ = false;
    bool learnAgain_ = false;
    std::array<CString, kRemoteFunctionCount> m_desc;
    // The receiver's values in the store, under m_storedKeyPath.
    CString m_storedKeyPath;
    std::array<StoredKey, kRemoteFunctionCount> m_storedKeys;
    DWORD m_storedDelay = 0;
    CString m_storedPort;
};
