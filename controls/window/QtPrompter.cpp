#include "controls/window/QtPrompter.h"

#include <QApplication>
#include <QMetaObject>
#include <QThread>

#include "controls/dialogs/CMessageDlg.h"
#include "controls/window/MainWindowLink.h"
#include "util/Logger.h"

int QtPrompter::prompt(const MessageBoxRequest& box) {
    QCoreApplication* application = QCoreApplication::instance();
    if (!qobject_cast<QApplication*>(application)) {
        logger.write("Message box without a window system:", box.title);
        return 0;
    }
    if (QThread::currentThread() == application->thread())
        return showBox(box);
    // A modal loop belongs to the user-interface thread only: the box is shown there and this
    // thread waits for the answer.
    int answer = 0;
    const bool delivered = QMetaObject::invokeMethod(
        application, [&box] { return showBox(box); }, Qt::BlockingQueuedConnection, &answer);
    if (!delivered) {
        logger.write("Message box could not be handed to the user-interface thread:", box.title);
        return 0;
    }
    return answer;
}

int QtPrompter::showBox(const MessageBoxRequest& box) {
    CMessageDlg dialog(box);
    if (MainWindowLink* link = mainWindowLink())
        link->navWindowOpened(&dialog);
    const int code = dialog.DoModal();
    // The main window may have gone while the box was up.
    if (MainWindowLink* link = mainWindowLink())
        link->navWindowClosed(&dialog);
    return code == 1 ? 1 : 0;
}
