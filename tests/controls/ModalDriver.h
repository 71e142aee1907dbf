// Drives modal dialogs in the window tests: act runs from the event loop once a dialog of
// type T is the active modal widget (the dialog's own exec() loop runs it). Polls every few
// milliseconds and gives up after ten seconds, so a dialog that never shows fails its test
// rather than hanging it.
#pragma once

#include <QApplication>
#include <QTimer>
#include <functional>

template <typename T>
void whenModal(std::function<void(T&)> act) {
    auto* timer = new QTimer;
    auto* waited = new int(0);
    timer->setInterval(5);
    QObject::connect(timer, &QTimer::timeout, [timer, waited, act] {
        T* dialog = qobject_cast<T*>(QApplication::activeModalWidget());
        if (!dialog && ++*waited < 2000)
            return;
        timer->stop();
        timer->deleteLater();
        delete waited;
        if (dialog)
            act(*dialog);
    });
    timer->start();
}
