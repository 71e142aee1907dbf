// The skin a dialog draws with: the main window's while there is one (the dialog borrows it,
// so that opening a dialog reads no skin file again), else one of the dialog's own, of the
// settings' skin as they read it (a dialog shown without a main window, as tests show them).
// The dialog follows a change of the skin through the skin's changed().
#pragma once

#include <memory>

#include "controls/window/Skin.h"

class JVConfig;

class DialogSkin {
public:
    // settings may be null: an own skin is then empty.
    explicit DialogSkin(JVConfig* settings);
    DialogSkin(const DialogSkin&) = delete;
    DialogSkin& operator=(const DialogSkin&) = delete;

    Skin& get() { return *skin_; }
    Skin* operator->() { return skin_; }

private:
    std::unique_ptr<Skin> own_;
    Skin* skin_ = nullptr;
};
