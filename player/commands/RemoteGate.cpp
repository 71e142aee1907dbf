/*
 * Judges a remote key in two steps: sense reads the active modal window and the router into a
 * Situation, and decide turns that and the command into a verdict without looking at any window.
 * refusal joins the two and words the verdict, while undrivenDialog uses the same reading to find
 * a dialog the router does not drive. Nothing is stored between calls, so an answer holds only for
 * the windows open at that moment.
 */
#include "player/commands/RemoteGate.h"

#include <QApplication>

#include "controls/dialogs/CPlaylistDlg.h"
#include "controls/dialogs/CProgressDlg.h"
#include "remote/RemoteFunction.h"
#include "util/Logger.h"

bool RemoteGate::isTransport(MainCommand command) {
    switch (command) {
        case MainCommand::kPlay:
        case MainCommand::kPause:
        case MainCommand::kPlayPause:
        case MainCommand::kStop:
        case MainCommand::kNextSong:
        case MainCommand::kPreviousSong:
        case MainCommand::kSeekForward:
        case MainCommand::kSeekBack:
        case MainCommand::kVolumeUp:
        case MainCommand::kVolumeDown:
            return true;
        default:
            return false;
    }
}

RemoteGate::Verdict RemoteGate::decide(MainCommand command, const Situation& now) {
    if (!now.modalOpen || isTransport(command))
        return Verdict::kRun;
    // Tested before remoteDrivesIt, so a library task drops navigation keys too: with all three
    // flags set, kNavUp gives kDropForTask, while kStop has already returned kRun above.
    if (now.libraryTask)
        return Verdict::kDropForTask;
    if (now.remoteDrivesIt && isNavigationCommand(command))
        return Verdict::kRun;
    return Verdict::kDropForBox;
}

RemoteGate::Situation RemoteGate::sense(const NavRouter& router, const QWidget* mainWindow) {
    Situation now;
    QWidget* top = QApplication::activeModalWidget();
    // The flags returned here are all false, which decide answers with kRun whatever the command.
    if (!top || top == mainWindow)
        return now;
    now.modalOpen = true;
    now.libraryTask = dynamic_cast<CProgressDlg*>(top) != nullptr;
    switch (router.active()) {
        case NavRouter::kMessageBox:
        case NavRouter::kCommandMenu:
            // A box of its own: the router's window is the dialog.
            now.remoteDrivesIt = dynamic_cast<QWidget*>(router.activeWindow()) == top;
            break;
        case NavRouter::kPlaylistDialog:
            // The router holds a part of the dialog, not the dialog itself.
            now.remoteDrivesIt = dynamic_cast<CPlaylistDlg*>(top) != nullptr;
            break;
        default:
            break;
    }
    return now;
}

QWidget* RemoteGate::undrivenDialog(const NavRouter& router, const QWidget* mainWindow) {
    const Situation now = sense(router, mainWindow);
    if (!now.modalOpen || now.libraryTask || now.remoteDrivesIt)
        return nullptr;
    return QApplication::activeModalWidget();
}

CString RemoteGate::refusal(int function, MainCommand command, const NavRouter& router,
                            const QWidget* mainWindow) {
    const Verdict verdict = decide(command, sense(router, mainWindow));
    if (verdict == Verdict::kRun)
        return "";
    // The range test comes before the cast, since -1 as size_t would be a huge index. A function
    // outside the table is still refused, under the name "?".
    const CString key = function >= 0 && function < kRemoteFunctionCount
                            ? CString(kRemoteFunctionNames[static_cast<size_t>(function)])
                            : CString("?");
    const CString text = verdict == Verdict::kDropForTask
                             ? "Remote key " + key + " ignored while the library is being changed"
                             : "Remote key " + key + " ignored while a window is open";
    logger.write("HandleIRMessage:", text);
    return text;
}
