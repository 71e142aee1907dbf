/*
 * Settles the tool's path once, at construction, as a runnable path or an empty string; reset()
 * starts it detached, or does nothing when the path is empty.
 */
#include "player/desktop/ScreenSaver.h"

#include <unistd.h>

#include <QProcess>
#include <QStandardPaths>

XdgScreenSaver::XdgScreenSaver(const CString& program) : program_(program) {
    if (program_.IsEmpty())
        program_ = QStandardPaths::findExecutable("xdg-screensaver").toStdString().c_str();
    else if (access(program_.c_str(), X_OK) != 0)
        program_ = "";
}

void XdgScreenSaver::reset() {
    if (!program_.IsEmpty())
        QProcess::startDetached(QString::fromStdString(program_.str()), {"reset"});
}
