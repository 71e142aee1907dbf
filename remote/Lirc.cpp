#include "remote/Lirc.h"

#include <fcntl.h>
#include <sys/socket.h>
#include <sys/un.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstring>

#include "remote/LircLine.h"
#include "util/Logger.h"

namespace {

constexpr std::chrono::milliseconds kRetryInterval(1000);
std::chrono::milliseconds retryInterval = kRetryInterval;

// A reply block longer than this is no reply block: its lines count as garbage again.
constexpr int kMaxBlockLines = 64;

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
        const int error = errno;
        ::close(fd);
        return -error;
    }
    fcntl(fd, F_SETFL, fcntl(fd, F_GETFL) | O_NONBLOCK);
    return fd;
}

}  // namespace

Lirc::Lirc() {
    setCodeLength(kCodeLength);
    logger.log("Lirc::Lirc");
}

Lirc::~Lirc() {
    close();
}

void Lirc::setRetryInterval(std::chrono::milliseconds interval) {
    retryInterval = interval.count() > 0 ? interval : kRetryInterval;
}

BOOL Lirc::init(CWnd* window, UINT message, const char*, int) {
    logger.log("Lirc::init");
    const BOOL done = RemoteReceiver::init(window, message, kKeyPath, kFunctionCount);
    if (getPort().IsEmpty())
        setDefaultPort(kDefaultSocket);
    return done;
}

BOOL Lirc::open() {
    if (isOpen())
        return TRUE;
    if (getPort().IsEmpty()) {
        problem_ = "No lircd socket chosen";
        logger.write("Lirc: no lircd socket chosen");
        return FALSE;
    }
    // An open by hand ends the tries after a lost socket.
    if (retry_)
        retry_->stop();
    lost_ = false;
    if (const int error = start(); error != 0) {
        logger.write("Lirc: cannot connect to", getPort(), strerror(error));
        waitForSocket();
        return FALSE;
    }
    logger.log("Lirc connected to", getPort());
    return TRUE;
}

int Lirc::start() {
    stop();
    const int fd = connectTo(getPort());
    if (fd < 0) {
        problem_ = unavailableText(getPort(), -fd);
        return -fd;
    }
    fd_ = fd;
    notifier_ = std::make_unique<QSocketNotifier>(fd_, QSocketNotifier::Read);
    QObject::connect(notifier_.get(), &QSocketNotifier::activated, [this] { readLines(); });
    problem_ = "";
    garbageCount_ = 0;
    setOpen(true);
    return 0;
}

void Lirc::stop() {
    if (notifier_) {
        notifier_->setEnabled(false);
        notifier_->disconnect();
        // A notifier telling of the read that ended the connection goes once that is over.
        if (reading_)
            notifier_.release()->deleteLater();
        notifier_.reset();
    }
    if (fd_ >= 0)
        ::close(fd_);
    fd_ = -1;
    pending_.clear();
    overlong_ = false;
    blockLines_ = -1;
    setOpen(false);
}

void Lirc::close() {
    if (retry_)
        retry_->stop();
    lost_ = false;
    stop();
}

void Lirc::readLines() {
    reading_ = true;
    readAvailable();
    reading_ = false;
}

void Lirc::readAvailable() {
    char buffer[4096];
    for (;;) {
        const ssize_t got = ::read(fd_, buffer, sizeof buffer);
        if (got < 0 && errno == EINTR)
            continue;
        if (got < 0 && (errno == EAGAIN || errno == EWOULDBLOCK))
            return;
        if (got <= 0) {
            socketLost(got < 0 ? errno : ECONNRESET);
            return;
        }
        pending_.append(buffer, static_cast<size_t>(got));
        size_t start = 0;
        for (size_t end; (end = pending_.find('\n', start)) != std::string::npos; start = end + 1) {
            if (overlong_)
                overlong_ = false;  // the end of a line already dropped
            else
                line(pending_.substr(start, end - start));
        }
        pending_.erase(0, start);
        if (pending_.size() > kMaxLine) {
            if (!overlong_)
                garbage(pending_);
            overlong_ = true;
            pending_.clear();
        }
    }
}

void Lirc::line(const std::string& text) {
    // lircd's replies to commands, and the notice it sends every client when it reloads.
    if (blockLines_ < 0 && text == "BEGIN") {
        blockLines_ = 0;
        return;
    }
    if (blockLines_ >= 0) {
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
    if (event.repeat != 0)
        return;
    BYTE code[kCodeLength] = {};
    const CString name = event.button + " " + event.remote;
    std::memcpy(code, name.c_str(), std::min<size_t>(name.GetLength(), kCodeLength));
    const bool learning = learnIndex() != -1;
    const int index = filterKey(lookup(code));
    // A button learned inside the key-suppress time still tells the page to show it.
    if (index != -1 || learning)
        post(index == -1 ? kNoKey : static_cast<WPARAM>(index));
}

void Lirc::garbage(const std::string& text) {
    ++garbageCount_;
    if (garbageCount_ < kLoggedGarbage)
        logger.write("Lirc: skipped a line that is no button event:", printable(text));
    else if (garbageCount_ == kLoggedGarbage)
        logger.write("Lirc: skipped a line that is no button event:", printable(text),
                     "(further ones on this connection go unlogged)");
}

int Lirc::read(WPARAM wParam, LPARAM, int* index) {
    *index = wParam == kNoKey || wParam >= static_cast<WPARAM>(keyCount())
                 ? -1
                 : static_cast<int>(wParam);
    return 0;
}

void Lirc::post(WPARAM wParam) {
    if (!postAppMessage(window(), message(), wParam, 0))
        logger.log("Lirc: the window is gone");
}

void Lirc::socketLost(int error) {
    stop();
    problem_ = unavailableText(getPort(), ECONNREFUSED);
    logger.write("Lirc: lircd closed", getPort(), CString("(") + strerror(error) + ");",
                 "it is tried again until it is back");
    setNotice("Remote control receiver lost on " + getPort());
    lost_ = true;
    waitForSocket();
    post(kNoKey);
}

void Lirc::waitForSocket() {
    lastTryFailure_ = problem_;
    if (!retry_) {
        retry_ = std::make_unique<QTimer>();
        QObject::connect(retry_.get(), &QTimer::timeout, [this] { tryAgain(); });
    }
    retry_->start(static_cast<int>(retryInterval.count()));
}

void Lirc::tryAgain() {
    if (start() != 0) {
        // lircd not being back yet is the usual case; a new reason is logged once.
        if (problem_ != lastTryFailure_)
            logger.write("Lirc: the socket is not usable yet:", problem_);
        lastTryFailure_ = problem_;
        return;
    }
    retry_->stop();
    logger.write("Lirc: connected", lost_ ? "again to" : "to", getPort());
    setNotice((lost_ ? "Remote control receiver back on " : "Remote control receiver on ") +
              getPort());
    lost_ = false;
    post(kNoKey);
}

void Lirc::setPort(const CString& port) {
    close();
    problem_ = "";
    RemoteReceiver::setPort(port);
}
