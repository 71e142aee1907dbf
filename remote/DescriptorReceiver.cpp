/*
 * Reads a remote receiver through a file descriptor that the derived class opens, on Qt's event
 * loop. open and the retry timer both go through start, which sets up a notifier; readable data
 * goes to the derived class's received, and accept turns a code into a key message for the window.
 * When opening fails or the connection ends, waitForPort starts the timer and tryAgain repeats
 * start until it works, or until open or close ends the tries.
 */
#include "remote/DescriptorReceiver.h"

#include <fcntl.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>

#include "util/Logger.h"

namespace {

constexpr std::chrono::milliseconds kRetryInterval(1000);
std::chrono::milliseconds retryInterval = kRetryInterval;

}  // namespace

DescriptorReceiver::DescriptorReceiver(const Names& names) : names_(names) {}

DescriptorReceiver::~DescriptorReceiver() {
    // The receiver's own part is gone by now: no hooks, only what this class holds.
    if (retry_)
        retry_->stop();
    closeDescriptor();
}

// Zero or less restores 1000 ms. A timer already running keeps its interval, as waitForPort reads
// the value when it starts one.
void DescriptorReceiver::setRetryInterval(std::chrono::milliseconds interval) {
    retryInterval = interval.count() > 0 ? interval : kRetryInterval;
}

BOOL DescriptorReceiver::init(CWnd* window, UINT message, const char*, int) {
    logger.log(CString(names_.log) + "::init");
    return RemoteReceiver::init(window, message, names_.keyPath, kFunctionCount);
}

BOOL DescriptorReceiver::open() {
    if (isOpen())
        return TRUE;
    if (getPort().IsEmpty()) {
        problem_ = CString("No ") + names_.port + " chosen";
        logger.write(CString(names_.log) + ": no " + names_.port + " chosen");
        return FALSE;
    }
    // An open by hand ends the tries after a loss.
    if (retry_)
        retry_->stop();
    lost_ = false;
    if (const int error = start(); error != 0) {
        logger.write(CString(names_.log) + ": " + names_.cannotOpen, getPort(), strerror(error));
        waitForPort();
        return FALSE;
    }
    logger.log(CString(names_.log) + " " + names_.opened, getPort());
    return TRUE;
}

// Returns 0 or a positive errno value: when openDescriptor gives -ENOENT, start returns ENOENT.
int DescriptorReceiver::start() {
    stop();
    const int fd = openDescriptor();
    if (fd < 0) {
        problem_ = failureText(-fd);
        return -fd;
    }
    // readAvailable reads until EAGAIN, so a blocking descriptor would hold up the user interface
    // once it ran dry.
    fcntl(fd, F_SETFL, fcntl(fd, F_GETFL) | O_NONBLOCK);
    fd_ = fd;
    notifier_ = std::make_unique<QSocketNotifier>(fd_, QSocketNotifier::Read);
    QObject::connect(notifier_.get(), &QSocketNotifier::activated, [this] { readDescriptor(); });
    problem_ = "";
    setOpen(true);
    return 0;
}

void DescriptorReceiver::closeDescriptor() {
    if (notifier_) {
        notifier_->setEnabled(false);
        notifier_->disconnect();
        // A notifier telling of the read that ended the descriptor goes once that is over.
        if (reading_)
            notifier_.release()->deleteLater();
        notifier_.reset();
    }
    if (fd_ >= 0)
        ::close(fd_);
    fd_ = -1;
    // Half a message must not be joined to the first bytes of the next connection.
    pending_.clear();
    setOpen(false);
}

// Unlike close, leaves the timer and lost_ alone, which tryAgain needs since start calls this on
// each try.
void DescriptorReceiver::stop() {
    closeDescriptor();
    connectionEnded();
}

void DescriptorReceiver::close() {
    if (retry_)
        retry_->stop();
    lost_ = false;
    stop();
}

void DescriptorReceiver::readDescriptor() {
    reading_ = true;
    readAvailable();
    reading_ = false;
}

void DescriptorReceiver::readAvailable() {
    char buffer[4096];
    for (;;) {
        const ssize_t got = ::read(fd_, buffer, sizeof buffer);
        if (got < 0 && errno == EINTR)
            continue;
        if (got < 0 && (errno == EAGAIN || errno == EWOULDBLOCK))
            return;
        if (got <= 0) {
            lost(got < 0 ? errno : names_.endOfStream);
            return;
        }
        // Nothing is taken out of pending_ here; received has to remove what it has used.
        pending_.append(buffer, static_cast<size_t>(got));
        received(pending_);
    }
}

void DescriptorReceiver::accept(const BYTE* code, Hold hold) {
    // Noted before take, which may end the learning: the window must still be told then, even with
    // function -1, as CConfigIrman::OnRemoteMsg finds a learned code that way.
    const bool learning = learnIndex() != -1;
    if (learning && hold == Hold::kRepeat)
        return;
    const Key key = take(lookup(code), hold);
    if (key.function != -1 || learning)
        tell(key.function, "", key.repeat);
}

void DescriptorReceiver::tell(int function, const CString& notice, bool repeat) {
    if (!post(function, notice, repeat))
        logger.log(CString(names_.log) + ": the window is gone");
}

void DescriptorReceiver::lost(int error) {
    stop();
    // Gone is "Not Available", whatever the read said.
    problem_ = unavailableText(getPort(), ENODEV);
    logLost(error);
    lost_ = true;
    waitForPort();
    tell(-1, "Remote control receiver lost on " + getPort());
}

void DescriptorReceiver::waitForPort() {
    // Noted so that a try failing for the same reason is not logged: the same text on ten tries
    // adds no line, a change to another reason adds one.
    lastTryFailure_ = problem_;
    if (!retry_) {
        retry_ = std::make_unique<QTimer>();
        QObject::connect(retry_.get(), &QTimer::timeout, [this] { tryAgain(); });
    }
    retry_->start(static_cast<int>(retryInterval.count()));
}

void DescriptorReceiver::tryAgain() {
    if (start() != 0) {
        // A port that is not back yet is the usual case; a new reason is logged once.
        if (problem_ != lastTryFailure_)
            logger.write(CString(names_.log) + ": the " + names_.kind + " is not usable yet:",
                         problem_);
        lastTryFailure_ = problem_;
        return;
    }
    retry_->stop();
    logBack(lost_);
    const CString notice =
        (lost_ ? "Remote control receiver back on " : "Remote control receiver on ") + getPort();
    lost_ = false;
    tell(-1, notice);
}

// The old connection, its tries and its problem go before the port changes; the new port waits for
// open.
void DescriptorReceiver::setPort(const CString& port) {
    close();
    problem_ = "";
    RemoteReceiver::setPort(port);
}
