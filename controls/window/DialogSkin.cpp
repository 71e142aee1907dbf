/*
 * Settles once, at construction, which skin a dialog uses; own_ stays null when borrowing, so
 * nothing borrowed is freed here.
 */
#include "controls/window/DialogSkin.h"

#include "config/JVConfig.h"
#include "controls/window/MainWindowLink.h"

DialogSkin::DialogSkin(JVConfig* settings) {
    if (MainWindowLink* link = mainWindowLink())
        skin_ = link->skin();
    if (skin_)
        return;
    own_ = std::make_unique<Skin>();
    if (settings)
        own_->load(settings->getSkinFolder(), settings->skinDefinition());
    skin_ = own_.get();
}
