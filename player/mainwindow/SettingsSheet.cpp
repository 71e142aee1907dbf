/*
 * Builds the settings pages and their sheet on the first run() and shows the same objects on later
 * ones. Remote keys that the Remote page leaves over come back through idleKey, which hands them
 * to remoteKey or turns them into dialog navigation.
 */
#include "player/mainwindow/SettingsSheet.h"

#include <QApplication>
#include <vector>

#include "config/JVConfig.h"
#include "controls/settings/CConfigDisplayPage.h"
#include "controls/settings/CConfigFilesPage.h"
#include "controls/settings/CConfigSheet.h"
#include "controls/window/DialogRemote.h"
#include "player/commands/MainCommands.h"
#include "remote/CConfigIrman.h"

SettingsSheet::SettingsSheet(JVConfig& config, CWnd* owner) : config_(config), owner_(owner) {}

// Defined here because the unique_ptr members need the complete page and sheet types to delete
// them.
SettingsSheet::~SettingsSheet() = default;

void SettingsSheet::make() {
    remote_ = std::make_unique<CConfigIrman>(owner_);
    remote_->setIdleKeyHandler([this](int function, bool repeat) { idleKey(function, repeat); });
    general_ = std::make_unique<CConfigFilesPage>(*config_.filesPage());
    display_ = std::make_unique<CConfigDisplayPage>(*config_.displayPage());
    // The sheet gets bare pointers; this object keeps ownership of the pages, so they must be made
    // before it.
    sheet_ = std::make_unique<CConfigSheet>(
        config_, std::vector<SheetPage*>{general_.get(), display_.get(), remote_.get()});
}

int SettingsSheet::run() {
    if (!sheet_)
        make();
    return sheet_->exec();
}

void SettingsSheet::idleKey(int function, bool repeat) {
    if (remoteKey) {
        remoteKey(function, repeat);
        return;
    }
    // Without the window's own handling a held key acts once.
    if (repeat)
        return;
    // The topmost dialog: the sheet, or a box that one of its pages opened over it.
    QWidget* top = QApplication::activeModalWidget();
    // A function that maps to no navigation key is dropped.
    if (const std::optional<NavKey> key = navKey(remoteCommand(function)))
        DialogRemote::drive(top ? top : sheet_.get(), *key);
}
