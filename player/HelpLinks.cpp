#include "player/HelpLinks.h"

#include <QDesktopServices>

#include "config/JVConfig.h"
#include "controls/dialogs/CAboutDlg.h"
#include "platform/Paths.h"
#include "util/FileUtil.h"
#include "util/Logger.h"
#include "util/SettingsNames.h"

bool HelpLinks::open(const QUrl& url) {
    return open_ ? open_(url) : QDesktopServices::openUrl(url);
}

int HelpLinks::openUserGuide() {
    const CString folder = platform::resourceDir();
    const CString path = folder + "/Html/UserGuide.htm";
    if (folder.IsEmpty() || !FileUtil::Exists(path)) {
        logger.log("HelpInfo: the help file " + path + " is missing");
        host_.showMessage("The help file is missing");
        return 0;
    }
    if (!open(QUrl::fromLocalFile(QString::fromUtf8(path.c_str())))) {
        logger.log("Opening the help failed on " + path);
        return 0;
    }
    return 1;
}

void HelpLinks::openWebAddress() {
    const CString address = webAddress();
    if (!open(QUrl(QString::fromUtf8(address.c_str()))))
        logger.log("Opening the web address failed: " + address);
}

CString HelpLinks::webAddress() {
    CString address;
    JVConfig::readString(settings::kWebAddress, address, CAboutDlg::kWebAddress);
    return address;
}
