#include "player/SettingsSheet.h"

#include <vector>

#include "config/JVConfig.h"
#include "controls/settings/CConfigDisplayPage.h"
#include "controls/settings/CConfigFilesPage.h"
#include "controls/settings/CConfigSheet.h"
#include "remote/CConfigIrman.h"

SettingsSheet::SettingsSheet(JVConfig& config, CWnd* owner) : config_(config), owner_(owner) {}

SettingsSheet::~SettingsSheet() = default;

void SettingsSheet::make() {
    remote_ = std::make_unique<CConfigIrman>(owner_);
    general_ = std::make_unique<CConfigFilesPage>(*config_.filesPage());
    display_ = std::make_unique<CConfigDisplayPage>(*config_.displayPage());
    sheet_ = std::make_unique<CConfigSheet>(
        config_, std::vector<SheetPage*>{general_.get(), display_.get(), remote_.get()});
}

int SettingsSheet::run() {
    if (!sheet_)
        make();
    return sheet_->exec();
}
