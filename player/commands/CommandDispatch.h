// Carries out the main window's commands, whatever chose them: the Alt keys, the buttons, the
// command menu, the menu button's Player menu and the remote's keys (through the navigation
// router where the remote moves through a window). The keys the window takes before its
// focused control are decided here too, and which remote keys run while a box or a library
// task is open over the window (RemoteGate). User-interface thread.
#pragma once

#include <QKeyEvent>
#include <functional>
#include <memory>

#include "controls/window/NavRouter.h"
#include "player/commands/HeldKeys.h"
#include "player/lists/ListNavigation.h"
#include "player/commands/MainCommands.h"
#include "player/commands/MainMenus.h"
#include "player/playback/PlaybackLoop.h"
#include "player/commands/PlaylistCommands.h"
#include "player/commands/RemoteGate.h"
#include "player/lists/SearchRow.h"

class CommandDispatch {
public:
    // What only the window itself does.
    struct WindowActions {
        std::function<void()> commandMenu;   // the remote's command menu
        std::function<void()> remoteHelp;    // the box of the remote's keys
        std::function<void()> userGuide;     // F1
        std::function<void()> relayout;      // F5: the skin and settings read again
        std::function<void()> checkLibrary;  // F6: the library read again when it changed
    };
    // All outlive the dispatch.
    CommandDispatch(const std::unique_ptr<PlaybackLoop>& loop, PlaylistCommands& playlist,
                    MainMenus& menus, SearchRow& search, ListNavigation& navigation,
                    NavRouter& router, WindowActions actions);

    void runCommand(MainCommand command);
    // The command of a remote function, when RemoteGate lets it run now: "" then, else the
    // reason it was dropped (logged), for the status line. mainWindow is the window whose
    // own modal loop does not count as an open box. A repeat of a held move key moves as far
    // as HeldKeys says, which may be nowhere yet.
    CString runRemoteCommand(int function, const QWidget* mainWindow, bool repeat = false);
    // A key pressed in the window, before its focused control sees it; true when taken.
    bool keyPressed(QKeyEvent* event);

private:
    bool runPlayerCommand(MainCommand command);
    bool runPlaylistCommand(MainCommand command);
    // steps times the move (one list selection change for them all).
    bool runNavigationCommand(MainCommand command, int steps = 1);

    const std::unique_ptr<PlaybackLoop>& loop_;
    PlaylistCommands& playlist_;
    MainMenus& menus_;
    SearchRow& search_;
    ListNavigation& navigation_;
    NavRouter& router_;
    WindowActions actions_;
    HeldKeys heldKeys_;
};
