/*
 * Keeps the learned codes of a receiver, turns a code into a function index and posts keys and
 * news to a window. init comes first, as it sets the window, the message and the size of the
 * table. lookup finds the index for a code, filterKey or take then accepts or drops it by time,
 * and post sends what it is given. mutex_ guards the table, the learning state and the key timing.
 * The static functions manage the program's current receiver, which is made on demand from the
 * stored type.
 */
#include "remote/RemoteReceiver.h"

#include <algorithm>
#include <cerrno>
#include <chrono>
#include <cstring>
#include <utility>

#include "controls/window/AppMessages.h"
#include "platform/Registry.h"
#include "remote/ReceiverTypes.h"
#include "remote/RemoteFunction.h"
#include "remote/RemoteKeyMessage.h"
#include "util/Logger.h"
#include "util/Settings.h"
#include "util/SettingsNames.h"

// The store names the learned keys' values up to its own count.
static_assert(RemoteReceiver::kFunctionCount <= settings::kLearnedKeys);

namespace {

// Owned here: a pointer from getReceiver or startReceiver is valid only until deleteReceiver runs,
// which startReceiver also does.
std::unique_ptr<RemoteReceiver> current;
// The type last made or set. After setType it can differ from the type of the object in current.
int currentTypeValue = 0;

// The steady clock does not jump when the system time is changed, which would upset the key
// intervals.
DWORD systemTicks() {
    using namespace std::chrono;
    return static_cast<DWORD>(
        duration_cast<milliseconds>(steady_clock::now().time_since_epoch()).count());
}

std::atomic<RemoteReceiver::TickSource> tickSource = systemTicks;

// Key 7 with an empty suffix gives "007".
CString valueName(int key, const char* suffix) {
    CString name;
    name.Format("%03d%s", key, suffix);
    return name;
}

bool allZero(const BYTE* bytes, int length) {
    return std::all_of(bytes, bytes + length, [](BYTE b) { return b == 0; });
}

// Copies text into a 50-byte slot, cut to 49 characters.
void storeText(BYTE* slot, const char* text) {
    // The zero fill supplies the terminator, which strncpy does not write when it cuts a text.
    std::memset(slot, 0, RemoteReceiver::kTextBytes);
    std::strncpy(reinterpret_cast<char*>(slot), text, RemoteReceiver::kMaxTextLength);
}

}  // namespace

RemoteReceiver::RemoteReceiver() {
    logger.log("RemoteReceiver::RemoteReceiver");
}

RemoteReceiver::~RemoteReceiver() {
    logger.log("RemoteReceiver::~RemoteReceiver");
}

// Loads the settings under keyPath into a new table and then swaps it in. With a null or empty
// path nothing is read, and the keys start unlearned with the default delay.
BOOL RemoteReceiver::init(CWnd* window, UINT message, const char* keyPath, int keyCount) {
    logger.log("RemoteReceiver::init");
    open_ = false;
    port_ = "";
    message_ = message;
    keyPath_ = keyPath ? keyPath : "";
    window_ = window ? window->windowId() : 0;
    keyCount = std::clamp(keyCount, 0, kFunctionCount);

    // In an entry the code starts at byte 0, the description at 50 and the remote's name at 100. A
    // code of zeros means that the key is not learned.
    std::vector<BYTE> table(static_cast<size_t>(keyCount) * kEntryBytes, 0);
    DWORD delay = kDefaultInterKeyDelay;
    if (!keyPath_.IsEmpty()) {
        Settings key(keyPath_);
        const CString port = key.readText(settings::kPort, settings::kPortDefault);
        if (!port.IsEmpty())
            setPort(port);
        // The settings page reads this value with 0 for missing; the receiver keeps its own
        // default.
        delay = key.readNumber(settings::kInterKeyDelay, kDefaultInterKeyDelay);
        const std::vector<BYTE> zero(codeLength_, 0);
        for (int i = 0; i < keyCount; ++i) {
            BYTE* e = table.data() + i * kEntryBytes;
            // A stored code of any other size than the code length reads as unlearned.
            if (codeLength_ > 0)
                key.readBytes(valueName(i, ""), e, codeLength_, zero.data());
            storeText(e + 50, key.readText(valueName(i, settings::kKeyDescSuffix),
                                           settings::kKeyDescDefault, kMaxTextLength));
            storeText(e + 100, key.readText(valueName(i, settings::kKeyRemoteSuffix),
                                            settings::kKeyRemoteDefault, kMaxTextLength));
            // This zero follows the code, so a code must be shorter than 50 bytes or it would
            // reach the description.
            e[codeLength_] = 0;
        }
    }

    // The table was built aside, so whoever takes the lock sees the old one or the complete new
    // one. A key waiting to be learned and an open conflict are dropped with the old table.
    std::lock_guard lock(mutex_);
    keyCount_ = keyCount;
    table_ = std::move(table);
    learnIndex_ = -1;
    conflict_ = LearnConflict();
    interKeyDelay_ = delay;
    return TRUE;
}

// There is nothing to open here, so startReceiver succeeds for the None type as well.
BOOL RemoteReceiver::open() {
    return TRUE;
}

void RemoteReceiver::close() {}

CString RemoteReceiver::getPort() const {
    return port_;
}

BOOL RemoteReceiver::isPortSet() const {
    return portSet_;
}

// The port is also written to the settings at once, without waiting for save, unless there is no
// key path. An empty port leaves portSet_ as it was.
void RemoteReceiver::setPort(const CString& port) {
    port_ = port;
    if (!port.IsEmpty())
        portSet_ = true;
    if (keyPath_.IsEmpty())
        return;
    Settings(keyPath_).writeText(settings::kPort, port);
}

// A negative function posts news alone, and the repeat mark is then dropped. Without a notice the
// payload stays empty, which RemoteKeyMessage::read takes as no news.
bool RemoteReceiver::post(int function, const CString& notice, bool repeat) const {
    const WPARAM key = function < 0 ? RemoteKeyMessage::kNoKey : static_cast<WPARAM>(function);
    std::any payload;
    if (!notice.IsEmpty())
        payload = notice;
    return postAppMessage(window_, message_, key, repeat && function >= 0 ? 1 : 0,
                          std::move(payload));
}

// Arms a key: the next code given to lookup is taken as its lesson. An index out of range arms
// nothing, but an earlier conflict is forgotten in either case.
void RemoteReceiver::learn(int key) {
    std::lock_guard lock(mutex_);
    if (key >= 0 && key < keyCount_)
        learnIndex_ = key;
    conflict_ = LearnConflict();
}

RemoteReceiver::LearnConflict RemoteReceiver::learnConflict() const {
    std::lock_guard lock(mutex_);
    return conflict_;
}

// Answers a conflict that lookup has noted. The exchange closes it whatever the answer, so a
// second call changes nothing. To move the code, the holder is zeroed, which makes it unlearned,
// and the new key gets the code.
void RemoteReceiver::settleConflict(bool move) {
    std::lock_guard lock(mutex_);
    const LearnConflict conflict = std::exchange(conflict_, LearnConflict());
    if (!move || conflict.key < 0 || conflict.key >= keyCount_ || conflict.holder < 0 ||
        conflict.holder >= keyCount_ || conflictCode_.size() != static_cast<size_t>(codeLength_))
        return;
    std::memset(entry(conflict.holder), 0, codeLength_);
    std::memcpy(entry(conflict.key), conflictCode_.data(), codeLength_);
}

int RemoteReceiver::learnIndex() const {
    std::lock_guard lock(mutex_);
    return learnIndex_;
}

// Returns the function of a code, or -1 for an unknown one. While a key is armed, the code is a
// lesson instead: the key is disarmed and its index returned. If another key holds the code, the
// table stays unchanged until settleConflict. Learning "Play" (12) with the code of "Up" (0) notes
// 12 and 0 as the conflict and still returns 12.
int RemoteReceiver::lookup(const BYTE* code) {
    std::lock_guard lock(mutex_);
    if (learnIndex_ != -1) {
        const int learned = learnIndex_;
        learnIndex_ = -1;
        // A code of zeros would match the unlearned entries, so it is not checked for conflicts.
        for (int i = 0; i < keyCount_ && codeLength_ > 0 && !allZero(code, codeLength_); ++i) {
            if (i != learned && std::memcmp(entry(i), code, codeLength_) == 0) {
                conflict_ = {learned, i};
                conflictCode_.assign(code, code + codeLength_);
                return learned;
            }
        }
        std::memcpy(entry(learned), code, codeLength_);
        return learned;
    }
    if (codeLength_ == 0)
        return -1;
    for (int i = 0; i < keyCount_; ++i) {
        const BYTE* e = entry(i);
        // Without this skip, a code of zeros would trigger the first unlearned function.
        if (allZero(e, codeLength_))
            continue;
        if (std::memcmp(e, code, codeLength_) == 0)
            return i;
    }
    return -1;
}

int RemoteReceiver::filterKey(int index) {
    const DWORD now = tickSource.load()();
    std::lock_guard lock(mutex_);
    return filterLocked(index, now);
}

// The caller must hold mutex_. A key passes if it differs from the last one or comes more than
// interKeyDelay_ after it. With a delay of 200 and a key taken at 1000, the same key is dropped at
// 1200 and passes at 1201. A dropped key does not restart the delay. An index of -1 never counts
// as another key, so it has to wait.
int RemoteReceiver::filterLocked(int index, DWORD now) {
    const bool otherKey = index != -1 && lastKey_ != -1 && index != lastKey_;
    // Unsigned difference: right across the wrap of the 32-bit tick count.
    const bool delayPassed = static_cast<DWORD>(now - lastTime_) > interKeyDelay_;
    if (!otherKey && !delayPassed)
        return -1;
    lastKey_ = index;
    lastTime_ = now;
    return index;
}

// Decides whether a key acts now and whether it counts as a repeat. Functions that repeat while
// held are limited by kRepeatFloorMs, the others by the key-suppress delay in filterLocked.
RemoteReceiver::Key RemoteReceiver::take(int index, Hold hold) {
    const DWORD now = tickSource.load()();
    std::lock_guard lock(mutex_);
    if (!repeatsWhileHeld(index)) {
        // Another key ends the hold, so a move key that comes next with Hold::kUnknown counts as a
        // new press.
        heldKey_ = -1;
        // However long a one-shot button is held, it acts once.
        if (hold == Hold::kRepeat)
            return {};
        return {filterLocked(index, now), false};
    }
    // Unsigned differences: right across the wrap of the 32-bit tick count.
    const DWORD since = now - heldTime_;
    const bool sameHeld = index == heldKey_;
    // For Hold::kUnknown time decides: the same key within kHoldGapMs of the last one accepted is
    // taken as still held.
    const bool repeat =
        hold == Hold::kRepeat || (hold == Hold::kUnknown && sameHeld && since <= kHoldGapMs);
    // A repeat that comes too soon is dropped without touching heldTime_, so the floor is measured
    // from the last accepted key and a fast stream is thinned, not silenced.
    if (repeat && sameHeld && since < kRepeatFloorMs)
        return {};
    heldKey_ = index;
    heldTime_ = now;
    // The one-shot keys' filter counts it as the key taken last.
    lastKey_ = index;
    lastTime_ = now;
    return {index, repeat};
}

// Returns -1 only for a number that is no function. A function beyond the loaded table gives 0
// with both texts empty.
int RemoteReceiver::getKeyText(int key, CString& desc, CString& remote) const {
    desc = "";
    remote = "";
    if (key < 0 || key >= kFunctionCount)
        return -1;
    std::lock_guard lock(mutex_);
    if (key < keyCount_) {
        desc = reinterpret_cast<const char*>(entry(key) + 50);
        remote = reinterpret_cast<const char*>(entry(key) + 100);
    }
    return 0;
}

// Two digits a byte: F4 0B reads "F40B". An unlearned key shows zeros, and an index outside the
// table gives an empty text.
CString RemoteReceiver::getCodeText(int key) const {
    CString text;
    std::lock_guard lock(mutex_);
    if (key < 0 || key >= keyCount_)
        return text;
    const BYTE* e = entry(key);
    for (int i = 0; i < codeLength_; ++i) text.AppendFormat("%02X", e[i]);
    return text;
}

bool RemoteReceiver::isLearned(int key) const {
    std::lock_guard lock(mutex_);
    return key >= 0 && key < keyCount_ && !allZero(entry(key), codeLength_);
}

// A null or empty text leaves the stored one as it is. The change is in memory until save writes
// it.
void RemoteReceiver::setKeyText(int key, const char* desc, const char* remote) {
    std::lock_guard lock(mutex_);
    if (key < 0 || key >= keyCount_)
        return;
    if (desc && *desc)
        storeText(entry(key) + 50, desc);
    if (remote && *remote)
        storeText(entry(key) + 100, remote);
}

DWORD RemoteReceiver::interKeyDelay() const {
    std::lock_guard lock(mutex_);
    return interKeyDelay_;
}

void RemoteReceiver::setInterKeyDelay(DWORD delay) {
    std::lock_guard lock(mutex_);
    interKeyDelay_ = delay;
}

void RemoteReceiver::save() {
    if (keyPath_.IsEmpty())
        return;
    std::vector<BYTE> table;
    DWORD delay;
    {
        // The table is copied under the lock and written without it, so that a key arriving
        // meanwhile does not wait for the settings.
        std::lock_guard lock(mutex_);
        table = table_;
        delay = interKeyDelay_;
    }
    Settings key(keyPath_);
    key.writeNumber(settings::kInterKeyDelay, delay);
    for (int i = 0; i < keyCount_; ++i) {
        const BYTE* e = table.data() + i * kEntryBytes;
        if (codeLength_ > 0)
            key.writeBytes(valueName(i, ""), e, codeLength_);
        key.writeText(valueName(i, settings::kKeyDescSuffix),
                      reinterpret_cast<const char*>(e + 50));
        key.writeText(valueName(i, settings::kKeyRemoteSuffix),
                      reinterpret_cast<const char*>(e + 100));
    }
    key.writeText(settings::kPort, port_);
}

// An unknown type gets the None row, so the result is the base receiver and not null.
std::unique_ptr<RemoteReceiver> RemoteReceiver::create(int type) {
    return receiverType(type).make();
}

// A receiver made here has not been through init or open; that is left to the caller.
RemoteReceiver* RemoteReceiver::getReceiver() {
    if (!current) {
        currentTypeValue = getType();
        current = create(currentTypeValue);
    }
    return current.get();
}

// The old receiver is closed before the new one opens, so both can use the same device. When open
// fails the result is null, but the new receiver stays current and getReceiver still returns it.
RemoteReceiver* RemoteReceiver::startReceiver(CWnd* window) {
    deleteReceiver();
    RemoteReceiver* receiver = getReceiver();
    receiver->init(window, WM_APP_REMOTE_KEY, "", 0);
    return receiver->open() ? receiver : nullptr;
}

void RemoteReceiver::deleteReceiver() {
    if (!current)
        return;
    current->close();
    current.reset();
}

int RemoteReceiver::getType() {
    return static_cast<int>(
        Settings::number(settings::kRemoteReceiverType, settings::kRemoteReceiverTypeDefault));
}

// Stores the type without replacing the receiver that exists; the new type takes effect once that
// one is deleted and another is made.
void RemoteReceiver::setType(int type) {
    currentTypeValue = type;
    Settings::setNumber(settings::kRemoteReceiverType, static_cast<DWORD>(type));
}

int RemoteReceiver::currentType() {
    return currentTypeValue;
}

CString RemoteReceiver::getTypeName() {
    return receiverType(getType()).settingName;
}

// Takes an errno value. ECONNREFUSED counts as not available, since a socket's path can exist with
// nobody listening. For "/dev/ttyS0", EACCES gives "/dev/ttyS0 Access Denied".
CString RemoteReceiver::unavailableText(const CString& device, int error) {
    switch (error) {
        case ENOENT:
        case ENODEV:
        case ENXIO:
        case ENOTDIR:
        case ECONNREFUSED:
            return device + " Not Available";
        case EACCES:
        case EPERM:
            return device + " Access Denied";
        default:
            return device + " " + strerror(error);
    }
}

// Null brings back the system clock. The source is shared by all receivers and read anew for each
// key.
void RemoteReceiver::setTickSource(TickSource source) {
    tickSource = source ? source : systemTicks;
}
