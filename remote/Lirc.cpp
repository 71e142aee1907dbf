/*
 * Connects to lircd's Unix socket and turns its text lines into key codes. The base class hands
 * the bytes read to received(), which cuts them into lines; line() sorts these into reply blocks,
 * button events and garbage, and passes the events to accept(). The state of a half-read block or
 * an overlong line lasts from one read to the next, until connectionEnded() clears it.
 */
#include "remote/Lirc.h"

#include <sys/socket.h>
#include <sys/un.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstring>

#include "remote/LircLine.h"
#include "util/Logger.h"

namespace {

// A reply block longer than this is no reply block: its lines count as garbage again.
constexpr int kMaxBlockLines = 64;

constexpr DescriptorReceiver::Names kNames = {
    "Lirc", Lirc::kKeyPath, "lircd socket", "socket", "cannot connect to", "connected to",
    // lircd ending the connection reads as the end of the stream.
    ECONNRESET};

// The line as the log shows it: cut short, with anything unprintable as '?'.
CString printable(const std::string& text) {
    std::string shown = text.substr(0, 80);
    for (char& c : shown) {
        if (static_cast<unsigned char>(c) < 0x20 || static_cast<unsigned char>(c) >= 0x7F)
            c = '?';
    }
    return shown.c_str();
}

// Connects a stream socket to path: the descriptor, or -errno.
int connectTo(const CString& path) {
    sockaddr_un address{};
    address.sun_family = AF_UNIX;
    // A path that fills sun_path is refused too, which leaves room for the ending zero that the
    // cleared address supplies.
    if (path.GetLength() >= static_cast<int>(sizeof address.sun_path))
        return -ENAMETOOLONG;
    std::memcpy(address.sun_path, path.c_str(), static_cast<size_t>(path.GetLength()));
    const int fd = socket(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC, 0);
    if (fd < 0)
        return -errno;
    int result;
    do {
        result = connect(fd, reinterpret_cast<const sockaddr*>(&address), sizeof address);
    } while (result != 0 && errno == EINTR);
    if (result != 0) {
        // Saved first, because close() may change errno.
        const int error = errno;
        ::close(fd);
        return -error;
    }
    return fd;
}

}  // namespace

Lirc::Lirc() : DescriptorReceiver(kNames) {
    setCodeLength(kCodeLength);
    logger.log("Lirc::Lirc");
}

BOOL Lirc::init(CWnd* window, UINT message, const char* keyPath, int keyCount) {
    const BOOL done = DescriptorReceiver::init(window, message, keyPath, keyCount);
    // Set only if the port is still empty after the base class's init, so a port already there is
    // kept.
    if (getPort().IsEmpty())
        setDefaultPort(kDefaultSocket);
    return done;
}

int Lirc::openDescriptor() {
    return connectTo(getPort());
}

// Without this, a block or long line cut off by the loss would swallow the first lines of the next
// connection.
void Lirc::connectionEnded() {
    overlong_ = false;
    blockLines_ = -1;
    garbageCount_ = 0;
}

void Lirc::received(std::string& pending) {
    size_t start = 0;
    for (size_t end; (end = pending.find('\n', start)) != std::string::npos; start = end + 1) {
        if (overlong_)
            overlong_ = false;  // the end of a line already dropped
        else
            line(pending.substr(start, end - start));
    }
    pending.erase(0, start);
    // What is left here has no line end yet. Above 512 bytes it is reported once and dropped, and
    // overlong_ makes the loop above discard the rest up to the next line end; later lines count
    // as usual.
    if (pending.size() > kMaxLine) {
        if (!overlong_)
            garbage(pending);
        overlong_ = true;
        pending.clear();
    }
}

void Lirc::line(const std::string& text) {
    // lircd's replies to commands, and the notice it sends every client when it reloads.
    if (blockLines_ < 0 && text == "BEGIN") {
        blockLines_ = 0;
        return;
    }
    if (blockLines_ >= 0) {
        // The 65th line after "BEGIN" without an "END" gives the block up. That line is still only
        // logged; the next one is parsed as an event again.
        if (text == "END" || ++blockLines_ > kMaxBlockLines)
            blockLines_ = -1;
        logger.log("Lirc: from lircd:", printable(text));
        return;
    }
    LircLine event;
    if (!LircLine::parse(text.c_str(), &event)) {
        garbage(text);
        return;
    }
    // Zero-filled so that a short name gives the same 48 bytes each time: "KEY_PLAY samsung" takes
    // 16 and leaves 32 zeros. A longer name is cut, so names alike in their first 48 characters
    // give the same code.
    BYTE code[kCodeLength] = {};
    const CString name = event.button + " " + event.remote;
    std::memcpy(code, name.c_str(), std::min<size_t>(name.GetLength(), kCodeLength));
    accept(code, event.repeat != 0 ? Hold::kRepeat : Hold::kPress);
}

// With a limit of 10, lines one to nine are logged plainly, the tenth adds the remark, and from
// the eleventh on they are only counted.
void Lirc::garbage(const std::string& text) {
    ++garbageCount_;
    if (garbageCount_ < kLoggedGarbage)
        logger.write("Lirc: skipped a line that is no button event:", printable(text));
    else if (garbageCount_ == kLoggedGarbage)
        logger.write("Lirc: skipped a line that is no button event:", printable(text),
                     "(further ones on this connection go unlogged)");
}

void Lirc::logLost(int error) {
    logger.write("Lirc: lircd closed", getPort(), CString("(") + strerror(error) + ");",
                 "it is tried again until it is back");
}

void Lirc::logBack(bool afterLoss) {
    logger.write("Lirc: connected", afterLoss ? "again to" : "to", getPort());
}
