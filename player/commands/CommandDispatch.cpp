/*
 * Turns a command into one call on the playback loop, the playlist, the menus or the navigation
 * router. runCommand offers it to three handlers in turn, and each returns whether the command was
 * its own. A remote key first gets its number of steps from the held-key state, is then offered to
 * an open pop-up or dialog, and reaches those handlers only if the gate does not refuse it. A
 * keyboard key goes through a fixed order of checks in keyPressed, and what is left over is
 * decided by the key table.
 */
#include "player/commands/CommandDispatch.h"

#include "controls/window/DialogRemote.h"
#include "controls/window/PopupRemote.h"
#include "util/Logger.h"

namespace {

// Windows virtual-key codes of the keys the window's key table knows.
int virtualKey(int qtKey) {
    // Windows has one code for both Enter keys, so Return and the keypad's Enter give 13. A key
    // that is not listed gives 0, which still goes to keyDownDecision.
    switch (qtKey) {
        case Qt::Key_Return:
        case Qt::Key_Enter:
            return 13;
        case Qt::Key_Escape:
            return 27;
        case Qt::Key_Delete:
            return 46;
        case Qt::Key_F5:
            return 116;
        case Qt::Key_F6:
            return 117;
        case Qt::Key_PageUp:
            return 33;
        case Qt::Key_PageDown:
            return 34;
        default:
            return 0;
    }
}

}  // namespace

// loop_ refers to the owner's unique_ptr and not to the loop itself, so a loop made or replaced
// later is found at the next command. The unique_ptr must therefore stay at its place as long as
// this object is in use.
CommandDispatch::CommandDispatch(const std::unique_ptr<PlaybackLoop>& loop,
                                 PlaylistCommands& playlist, MainMenus& menus, SearchRow& search,
                                 ListNavigation& navigation, NavRouter& router,
                                 WindowActions actions)
    : loop_(loop),
      playlist_(playlist),
      menus_(menus),
      search_(search),
      navigation_(navigation),
      router_(router),
      actions_(std::move(actions)) {}

// The handlers' cases do not overlap, so at most one of them acts. A command that none of them
// knows is dropped silently.
void CommandDispatch::runCommand(MainCommand command) {
    if (command == MainCommand::kNone)
        return;
    if (runPlayerCommand(command) || runPlaylistCommand(command))
        return;
    runNavigationCommand(command);
}

CString CommandDispatch::runRemoteCommand(int function, const QWidget* mainWindow, bool repeat) {
    // Asked exactly once for each key code, because the call also records the time and the steps
    // made. Take Up with repeats 200 ms and 600 ms after the press: the press gives 1, the first
    // repeat 0, and the second 3, since 4 steps are due by then and 1 is made. With 0 the code
    // ends here, before the gate, and reports no refusal.
    const int steps = heldKeys_.steps(function, repeat);
    if (steps == 0)
        return "";
    const MainCommand command = remoteCommand(function);
    if (const std::optional<NavKey> key = navKey(command)) {
        // An open pop-up menu takes the navigation keys, as it takes the keyboard's. So does
        // a dialog that the router does not drive (the settings sheet, the folder chooser, the
        // tag editor...) and a pop-up list above it; the transport keys still go to the player.
        bool driven = false;
        // The pop-up is asked first, and the dialog is looked up again for each step, so the run
        // stops once neither takes the key. Steps left over after at least one was taken are
        // dropped and do not move the main window: if two of three are taken, the third is lost.
        for (int step = 0; step < steps; ++step) {
            if (!PopupRemote::drive(*key) &&
                !DialogRemote::drive(RemoteGate::undrivenDialog(router_, mainWindow), *key))
                break;
            driven = true;
        }
        if (driven)
            return "";
    }
    // An empty text means the command may run; any other text is the reason, and it goes back to
    // the caller without anything being run.
    CString refused = RemoteGate::refusal(function, command, router_, mainWindow);
    // Navigation is tried here directly because runCommand would pass on only a single step.
    // Commands of the other two groups act once, whatever the number of steps.
    if (refused.IsEmpty() && !runNavigationCommand(command, steps))
        runCommand(command);
    return refused;
}

bool CommandDispatch::runPlayerCommand(MainCommand command) {
    PlaybackLoop* loop = loop_.get();
    // The switch only picks the method, so the test for a missing loop stands in one place below.
    void (PlaybackLoop::*transport)() = nullptr;
    switch (command) {
        case MainCommand::kPlay:
            transport = &PlaybackLoop::OnMenuPlay;
            break;
        case MainCommand::kPause:
            transport = &PlaybackLoop::OnMenuPause;
            break;
        case MainCommand::kPlayPause:
            transport = &PlaybackLoop::OnPlayPause;
            break;
        case MainCommand::kStop:
            transport = &PlaybackLoop::OnMenuStop;
            break;
        case MainCommand::kNextSong:
            transport = &PlaybackLoop::OnNextSong;
            break;
        case MainCommand::kPreviousSong:
            transport = &PlaybackLoop::OnPreviousSong;
            break;
        case MainCommand::kSeekForward:
            transport = &PlaybackLoop::OnFastForward;
            break;
        case MainCommand::kSeekBack:
            transport = &PlaybackLoop::OnReverse;
            break;
        case MainCommand::kVolumeUp:
            transport = &PlaybackLoop::OnVolumeUp;
            break;
        case MainCommand::kVolumeDown:
            transport = &PlaybackLoop::OnVolumeDown;
            break;
        default:
            return false;
    }
    // Without a player (before the start-up made it) the transport does nothing.
    if (loop)
        (loop->*transport)();
    // Also true when there was no loop to call: the command belongs to this group, and the other
    // handlers need not look at it.
    return true;
}

bool CommandDispatch::runPlaylistCommand(MainCommand command) {
    switch (command) {
        case MainCommand::kClearPlaylist:
            playlist_.OnMenuClearplaylist();
            return true;
        case MainCommand::kRandomizePlaylist:
            playlist_.OnMenuRandomizePlaylist();
            return true;
        case MainCommand::kShufflePlaylist:
            playlist_.OnMenuShuffleplaylist();
            return true;
        case MainCommand::kLoadPlaylist:
            playlist_.OnMenuLoadplaylist();
            return true;
        case MainCommand::kSavePlaylist:
            playlist_.OnMenuSaveplaylist(true);
            return true;
        case MainCommand::kSavePlaylistUnasked:
            playlist_.OnMenuSaveplaylist(false);
            return true;
        case MainCommand::kSkinMenu:
            menus_.OnButtonMenu();
            return true;
        case MainCommand::kCommandMenu:
            // The window's actions are called without a test for empty, so the constructor must be
            // given all of them; an empty std::function would throw.
            actions_.commandMenu();
            return true;
        case MainCommand::kRemoteHelp:
            actions_.remoteHelp();
            return true;
        default:
            return false;
    }
}

// Up and Down hand all the steps to the target in one call and report the moved selection once,
// after the move. Left, Right and the page keys repeat the router's call instead. The other
// commands here ignore steps and act once.
bool CommandDispatch::runNavigationCommand(MainCommand command, int steps) {
    switch (command) {
        case MainCommand::kNavUp:
            router_.currentTarget().up(steps);
            router_.selectionMoved();
            return true;
        case MainCommand::kNavDown:
            router_.currentTarget().down(steps);
            router_.selectionMoved();
            return true;
        case MainCommand::kNavLeft:
            for (int step = 0; step < steps; ++step) router_.left();
            return true;
        case MainCommand::kNavRight:
            for (int step = 0; step < steps; ++step) router_.right();
            return true;
        case MainCommand::kNavSelect:
            router_.select();
            return true;
        case MainCommand::kNavMenu:
            router_.menu();
            return true;
        case MainCommand::kNavExit:
            router_.exit();
            return true;
        case MainCommand::kNavDelete:
            router_.deleteItem();
            return true;
        case MainCommand::kNavPageUp:
            for (int step = 0; step < steps; ++step) router_.pageUp();
            return true;
        case MainCommand::kNavPageDown:
            for (int step = 0; step < steps; ++step) router_.pageDown();
            return true;
        case MainCommand::kAlphaUp: {
            ScopeTrace trace("OnAlphaUp");
            router_.currentTarget().alphaUp();
            router_.selectionMoved();
            return true;
        }
        case MainCommand::kAlphaDown: {
            ScopeTrace trace("OnAlphaDown");
            router_.currentTarget().alphaDown();
            router_.selectionMoved();
            return true;
        }
        default:
            return false;
    }
}

// The order of the checks matters: the Alt block returns in every case, so no Alt combination
// reaches the keys below, and Esc is offered to the search row before the key table sees it.
bool CommandDispatch::keyPressed(QKeyEvent* event) {
    if (event->modifiers() & Qt::AltModifier) {
        const int key = event->key();
        if (key >= Qt::Key_A && key <= Qt::Key_Z) {
            // Qt's letter codes follow each other, so Alt+C gives 'A' + 2 = 'C'. The key counts as
            // taken even when the letter has no command.
            runCommand(altKeyCommand('A' + (key - Qt::Key_A)));
            return true;
        }
        return false;
    }
    if (event->key() == Qt::Key_F1 && event->modifiers() == Qt::NoModifier) {
        ScopeTrace trace("OnHelpInfo");
        actions_.userGuide();
        return true;
    }
    // The keyboard's media keys do what the Alt keys do.
    if (const MainCommand media = mediaKeyCommand(event->key()); media != MainCommand::kNone) {
        runCommand(media);
        return true;
    }
    // F10 opens the menu button's menu, as it opens a window's menu bar on the desktop.
    if (event->key() == Qt::Key_F10 && event->modifiers() == Qt::NoModifier) {
        runCommand(MainCommand::kSkinMenu);
        return true;
    }
    // The search row's key; Esc closes the row, as it closes a find bar.
    if ((event->modifiers() & Qt::ControlModifier) && event->key() == Qt::Key_F) {
        search_.OnSearchDlg();
        return true;
    }
    // With the search row hidden, Esc falls through to the key table as code 27.
    if (event->key() == Qt::Key_Escape && event->modifiers() == Qt::NoModifier && search_.shown()) {
        search_.OnNoSearchDlg();
        return true;
    }
    switch (keyDownDecision(virtualKey(event->key())).action) {
        case KeyAction::kPassOn:
            return false;
        case KeyAction::kSelectFocused:
            // Enter is taken only if the navigation did something with it; otherwise the focused
            // control gets the key.
            return navigation_.OnSelectFocused() != 0;
        case KeyAction::kSwallow:
            return true;
        case KeyAction::kDelete:
            navigation_.OnDelete(CommandSource::kWindow);
            return true;
        case KeyAction::kRelayout:
            actions_.relayout();
            return true;
        case KeyAction::kCheckDatabase:
            // Unlike F5 above, the key is passed on to the focused control after the action has
            // run.
            actions_.checkLibrary();
            return false;
    }
    return false;
}
