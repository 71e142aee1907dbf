// Keeps a window of the desktop's font on its screen while the main window's TV size draws
// that font larger (DesktopFontScale): a window whose layout asks for more than the screen's
// free area draws its own text smaller, down to the desktop's own size, until it fits, and is
// then moved in from the edges it would cross. DesktopFontScale fits every dialog as it is
// shown; a dialog that grows while shown (a settings page made later) asks again. A window
// fitted so takes the application's font again at its next showing.
// User-interface thread only.
#pragma once

class QWidget;

// window must be a top-level widget.
void fitDialogToScreen(QWidget* window);
