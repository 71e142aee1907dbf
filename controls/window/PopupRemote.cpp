/*
 * Translates a remote key into a Qt key code and sends it to the open menu as a press followed by
 * a release.
 */
#include "controls/window/PopupRemote.h"

#include <QApplication>
#include <QKeyEvent>
#include <QMenu>

int PopupRemote::keyFor(NavKey navKey) {
    switch (navKey) {
        case NavKey::kUp:
            return Qt::Key_Up;
        case NavKey::kDown:
            return Qt::Key_Down;
        case NavKey::kLeft:
            return Qt::Key_Left;
        case NavKey::kRight:
            return Qt::Key_Right;
        case NavKey::kSelect:
            return Qt::Key_Return;
        case NavKey::kExit:
        case NavKey::kMenu:
            return Qt::Key_Escape;
    }
    // Reached for a value outside the enumerators.
    return 0;
}

bool PopupRemote::drive(NavKey navKey) {
    // Other pop-ups, such as a combo box's list, can be active too; the cast gives null for them,
    // and the key is left to the caller.
    auto* menu = qobject_cast<QMenu*>(QApplication::activePopupWidget());
    if (!menu)
        return false;
    const int key = keyFor(navKey);
    QKeyEvent press(QEvent::KeyPress, key, Qt::NoModifier);
    QApplication::sendEvent(menu, &press);
    QKeyEvent release(QEvent::KeyRelease, key, Qt::NoModifier);
    QApplication::sendEvent(menu, &release);
    return true;
}
