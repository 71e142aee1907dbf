/*
 * Opens the user guide and the web address through one path: open hands the URL to the opener that
 * was set, or else to xdg-open. The outcome comes back through a callback that may run long after
 * the call returned, so failures are reported there and not by the return value.
 */
#include "player/desktop/HelpLinks.h"

#include <QProcess>

#include "config/JVConfig.h"
#include "controls/dialogs/CAboutDlg.h"
#include "platform/Paths.h"
#include "util/AppMessageBox.h"
#include "util/FileUtil.h"
#include "util/Logger.h"
#include "util/SettingsNames.h"

namespace {

// xdg-open's exit codes for "no program for it" and "the program failed".
constexpr int kNoTool = 3;
constexpr int kActionFailed = 4;

}  // namespace

void HelpLinks::openOnDesktop(const QUrl& url, Done done) {
    // Not owned by a window: a viewer that outlives the program is not ended with it.
    auto* process = new QProcess;
    // Both handlers below hold a copy of this. Disconnecting first keeps done from being called a
    // second time, and deleteLater is used because this runs inside a signal of the process
    // itself.
    auto finish = [process, done = std::move(done)](bool opened) {
        process->disconnect();
        process->deleteLater();
        done(opened);
    };
    // A process that never started emits no finished signal, so that case is answered here. A
    // crash does emit finished and is left to the handler below, where its exit status makes the
    // result false.
    QObject::connect(process, &QProcess::errorOccurred, [finish](QProcess::ProcessError error) {
        if (error == QProcess::FailedToStart)
            finish(false);
    });
    QObject::connect(process, &QProcess::finished,
                     [finish](int code, QProcess::ExitStatus status) {
                         finish(status == QProcess::NormalExit && code != kNoTool &&
                                code != kActionFailed);
                     });
    process->setProcessChannelMode(QProcess::ForwardedChannels);
    process->start("xdg-open", {url.toString()});
}

void HelpLinks::open(const QUrl& url, Done done) {
    if (open_)
        open_(url, std::move(done));
    else
        openOnDesktop(url, std::move(done));
}

int HelpLinks::openUserGuide() {
    const CString folder = platform::resourceDir();
    const CString path = folder + "/Html/UserGuide.htm";
    // The folder is tested by itself because an empty one would turn the path into
    // /Html/UserGuide.htm at the root of the disk.
    if (folder.IsEmpty() || !FileUtil::Exists(path)) {
        logger.log("HelpInfo: the help file " + path + " is missing");
        host_.showMessage("The help file is missing");
        return 0;
    }
    // The path is captured by value, as the answer can come after this function has returned 1;
    // that 1 says only that the guide exists and was handed over.
    open(QUrl::fromLocalFile(QString::fromUtf8(path.c_str())), [path](bool opened) {
        if (opened)
            return;
        logger.log("Opening the help failed on " + path);
        AppMessageBox("Help",
                      "No web browser was found to show the user guide.\n\nThe guide is at " +
                          path,
                      FALSE, FALSE, 0);
    });
    return 1;
}

void HelpLinks::openWebAddress() {
    const CString address = webAddress();
    open(QUrl(QString::fromUtf8(address.c_str())), [address](bool opened) {
        if (!opened)
            logger.log("Opening the web address failed: " + address);
    });
}

CString HelpLinks::webAddress() {
    CString address;
    JVConfig::readString(settings::kWebAddress, address, CAboutDlg::kWebAddress);
    return address;
}
