/*
 * Turns caught signals into an ordinary quit on Qt's event loop: the notifier on the signals' read
 * descriptor wakes arrived(), which logs them.
 */
#include "player/startup/SignalQuit.h"

#include "util/Logger.h"

bool SignalQuit::start(std::string& error) {
    if (!signals_.install(error))
        return false;
    notifier_ = std::make_unique<QSocketNotifier>(signals_.readFd(), QSocketNotifier::Read);
    connect(notifier_.get(), &QSocketNotifier::activated, this, [this] { arrived(); });
    return true;
}

void SignalQuit::arrived() {
    const std::vector<int> numbers = signals_.take();
    if (numbers.empty())
        return;
    for (int number : numbers) logger.write("Quit:", QuitSignals::name(number), "received");
    // Once for the batch, however many signals came together.
    quit_();
}
