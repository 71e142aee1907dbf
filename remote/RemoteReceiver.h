// The interface between an infra-red receiver and the windows the remote control drives, and
// the receiver of type "None", which opens and never produces a key.
//
// A receiver holds the key table of the 26 remote functions: per function the learned code
// (codeLength() bytes, all zero while unlearned), the function's name and the user's name for
// the key. It translates a received code into a function index, drops the repeats of one key
// press (the repeat filter) and announces accepted keys by posting its message to its window
// with the index, and news of its device with the message too (RemoteKeyMessage); the window
// takes both from the message as they arrive.
//
// The process has one current receiver at a time, made by the factory from the setting
// "RemoteReceiverType" through the table of receiver types (ReceiverTypes); a number that is
// no type's makes None.
//
// A button held down: the functions that repeat while held (the moves and the volume keys, see
// repeatsWhileHeld) are taken at every press and passed on as repeats while the button is held,
// each repeat marked so; the window decides how far a held key goes (HeldKeys, VolumeKeys).
// The repeat filter (the key-suppress time) guards the other functions, which act once for a
// press however long the button is held. A receiver that is told what an event is (lircd's
// repeat count, the kernel's auto-repeat) says so; for one that only sees the same code come
// again and again (the Irman, the USB-UIRT), the same function coming within kHoldGapMs of its
// last code is a repeat.
//
// Threads: everything runs on the user-interface thread except lookup(), filterKey(), take()
// and post(), which a device's own thread may call. One mutex guards what they share: the key
// table, the learn index, the inter-key delay and the repeat-filter and hold state.
#pragma once

#include <atomic>
#include <memory>
#include <mutex>
#include <vector>

#include "controls/window/CWnd.h"
#include "platform/CString.h"
#include "platform/WinTypes.h"

class RemoteReceiver {
public:
    static constexpr int kFunctionCount = 26;
    static constexpr int kEntryBytes = 150;
    static constexpr int kTextBytes = 50;
    static constexpr int kMaxTextLength = kTextBytes - 1;
    static constexpr DWORD kDefaultInterKeyDelay = 2;
    // The longest pause between two codes of a held button, for a receiver that cannot tell a
    // repeat from a press; IR remotes repeat every 45 to 115 ms.
    static constexpr DWORD kHoldGapMs = 300;
    // Repeats of a held key closer together than this are one (a flood from a stuck daemon).
    static constexpr DWORD kRepeatFloorMs = 30;

    // What a receiver knows of a code it received.
    enum class Hold {
        kPress,    // a button pressed (lircd's count 0, the kernel's value 1)
        kRepeat,   // the same button still held (lircd's count above 0, the kernel's value 2)
        kUnknown,  // a code that says neither: a press unless it follows the same one closely
    };
    // A key as take() passes it on: function -1 when it is dropped.
    struct Key {
        int function = -1;
        bool repeat = false;
    };

    enum Type {
        kTypeNone = 0,
        kTypeIrman = 1,
        kTypeUsbUirt = 2,
        kTypeTira = 3,
        kTypeLinuxInput = 4,
        kTypeLirc = 5
    };

    RemoteReceiver();
    RemoteReceiver(const RemoteReceiver&) = delete;
    RemoteReceiver& operator=(const RemoteReceiver&) = delete;
    virtual ~RemoteReceiver();

    // Loads the key table from keyPath (a sub key of HKEY_LOCAL_MACHINE; empty reads and
    // stores nothing). Clears the open flag and the learn index. Always TRUE.
    virtual BOOL init(CWnd* window, UINT message, const char* keyPath, int keyCount);
    virtual BOOL open();
    virtual void close();
    virtual CString getPort() const;
    virtual BOOL isPortSet() const;
    // Stores the port name (a non-empty one marks the port set) and writes it as "Port".
    virtual void setPort(const CString& port);
    // Why the receiver is not open, for the settings page's status (e.g. "<device> Not
    // Available"); "" when it is open or has not tried.
    virtual CString problem() const { return ""; }

    // The next received code is stored into key's entry; keys outside the table are ignored.
    void learn(int key);
    // Any thread. In learn mode stores code into the learn slot and returns that slot, unless
    // another key has learned that code already: then nothing is stored, the learn mode ends
    // all the same and learnConflict() tells of it. Otherwise the lowest learned key whose
    // code equals code, or -1. Keys never learned (all-zero codes) never match.
    int lookup(const BYTE* code);

    // A code learned for key that holder already had, kept aside until settleConflict().
    struct LearnConflict {
        int key = -1;  // -1: none
        int holder = -1;
    };
    LearnConflict learnConflict() const;
    // The code kept aside goes to the key that waited for it, the holder's cleared (move), or
    // is dropped; either way the conflict ends.
    void settleConflict(bool move);
    // Any thread. The repeat filter: index when the event is accepted, -1 when it is dropped.
    // A repeat of the last accepted key within the inter-key delay is dropped.
    int filterKey(int index);
    // Any thread. The function index that lookup() found (-1: none), as the window gets it: a
    // function that repeats while held, passed on with whether it is a repeat; another through
    // the repeat filter, and dropped when it is a repeat of a held button.
    Key take(int index, Hold hold);

    // 0 with the key's texts for 0 <= key <= 25 (empty beyond the key count); -1 otherwise.
    int getKeyText(int key, CString& desc, CString& remote) const;
    // The key's code in upper-case hex, two digits a byte; "" without a code length.
    CString getCodeText(int key) const;
    bool isLearned(int key) const;
    // Each text cut to 49 characters; an empty text keeps the stored one.
    void setKeyText(int key, const char* desc, const char* remote);
    // Writes the delay, every key's code and texts, and the port under the key path.
    void save();

    bool isOpen() const { return open_; }
    int keyCount() const { return keyCount_; }
    int codeLength() const { return codeLength_; }
    int learnIndex() const;
    DWORD interKeyDelay() const;
    void setInterKeyDelay(DWORD delay);
    const CString& keyPath() const { return keyPath_; }
    WindowId window() const { return window_; }
    UINT message() const { return message_; }

    // The current receiver; made (not initialised) from the stored type when there is none.
    static RemoteReceiver* getReceiver();
    // Replaces the current receiver by a new one started on window; null when it would not
    // open (it stays current all the same).
    static RemoteReceiver* startReceiver(CWnd* window);
    static void deleteReceiver();
    // A new receiver of the type; unknown types make the None receiver.
    static std::unique_ptr<RemoteReceiver> create(int type);
    // The stored "RemoteReceiverType", 0 when missing.
    static int getType();
    // Makes type the current type and stores it.
    static void setType(int type);
    // The type of the current receiver as last made or picked.
    static int currentType();
    // The stored type's name in the settings dump ("USBUIRT", "None").
    static CString getTypeName();

    // The millisecond tick count the repeat filter reads; null puts the system's monotonic
    // clock back. Tests drive the filter through it.
    using TickSource = DWORD (*)();
    static void setTickSource(TickSource source);

protected:
    void setCodeLength(int length) { codeLength_ = length; }
    void setOpen(bool open) { open_ = open; }
    void setPortSet(bool set) { portSet_ = set; }
    void setKeyPath(const char* path) { keyPath_ = path; }
    // The port to use while none is stored: set, and not written.
    void setDefaultPort(const CString& port) {
        port_ = port;
        portSet_ = !port.IsEmpty();
    }
    // The text of an error that keeps a device or socket from opening: "<device> Not
    // Available" while it is not there, "<device> Access Denied", else the system's text.
    static CString unavailableText(const CString& device, int error);
    // Any thread: tells the window of an accepted key (its function, and whether it is the
    // repeat of a held button) or, with -1, only of the news in notice, which may be empty.
    // False when the window is gone.
    bool post(int function, const CString& notice = "", bool repeat = false) const;
    bool post(const Key& key) const { return post(key.function, "", key.repeat); }

private:
    // filterKey() with the mutex held.
    int filterLocked(int index, DWORD now);
    BYTE* entry(int key) { return table_.data() + key * kEntryBytes; }
    const BYTE* entry(int key) const { return table_.data() + key * kEntryBytes; }

    CString port_;
    WindowId window_ = 0;
    CString keyPath_;
    int keyCount_ = 0;
    int codeLength_ = 0;
    UINT message_ = 0;
    bool portSet_ = false;
    std::atomic<bool> open_ = false;

    mutable std::mutex mutex_;
    int learnIndex_ = -1;
    LearnConflict conflict_;
    std::vector<BYTE> conflictCode_;
    std::vector<BYTE> table_;
    DWORD interKeyDelay_ = kDefaultInterKeyDelay;
    DWORD lastTime_ = 0;
    int lastKey_ = 0;
    int heldKey_ = -1;  // the function that repeats while held, of the latest code taken
    DWORD heldTime_ = 0;
};
