/*
 * Turns a remote navigation command into a Qt key and sends it to the open menu as a press and a
 * release. A false result tells the caller that nothing was sent, so the command is still its to
 * handle.
 */
#include "player/commands/PopupRemote.h"

#include <QApplication>
#include <QKeyEvent>
#include <QMenu>

int PopupRemote::keyFor(MainCommand command) {
    switch (command) {
        case MainCommand::kNavUp:
            return Qt::Key_Up;
        case MainCommand::kNavDown:
            return Qt::Key_Down;
        case MainCommand::kNavLeft:
            return Qt::Key_Left;
        case MainCommand::kNavRight:
            return Qt::Key_Right;
        case MainCommand::kNavSelect:
            return Qt::Key_Return;
        case MainCommand::kNavExit:
        case MainCommand::kNavMenu:
            return Qt::Key_Escape;
        default:
            return 0;
    }
}

bool PopupRemote::drive(MainCommand command) {
    // With a submenu open this is the submenu; a popup that is no QMenu, such as a combo box's
    // list, casts to null.
    auto* menu = qobject_cast<QMenu*>(QApplication::activePopupWidget());
    const int key = keyFor(command);
    if (!menu || key == 0)
        return false;
    QKeyEvent press(QEvent::KeyPress, key, Qt::NoModifier);
    QApplication::sendEvent(menu, &press);
    QKeyEvent release(QEvent::KeyRelease, key, Qt::NoModifier);
    QApplication::sendEvent(menu, &release);
    return true;
}
