// Ends the run in good order when the system or the session asks for it with a signal
// (SIGTERM, SIGHUP, SIGINT): each one that arrives is logged and runs the quit function on the
// user-interface thread, which closes the window as its own close does, so that the evening is
// stored as at any other quit. User-interface thread.
#pragma once

#include <QObject>
#include <QSocketNotifier>
#include <functional>
#include <memory>
#include <string>

#include "platform/QuitSignals.h"

class SignalQuit : public QObject {
public:
    explicit SignalQuit(std::function<void()> quit) : quit_(std::move(quit)) {}
    // Gone with the end of the run: the quit signals that come during the rest of the
    // teardown are ignored.
    ~SignalQuit() override { signals_.ignoreAfterwards(); }

    // False with the reason in error when the signals cannot be caught (they then end the
    // process as they would anyway).
    bool start(std::string& error);

private:
    void arrived();

    std::function<void()> quit_;
    QuitSignals signals_;
    std::unique_ptr<QSocketNotifier> notifier_;
};
