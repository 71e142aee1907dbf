// Decides whether a key of the remote control may run now. The remote's keys arrive as posted
// messages, so they reach the main window also while a modal window runs its own loop above
// it: the progress dialog of a library task (scan, tag edit, delete, export), whose thread
// owns the library until it ends, or a box such as the rebuild confirmation, which stands
// between a question and the work that follows the answer.
//
// The transport keys (Play, Pause, Stop, Next, Prev, FFwd, Rev, Vol Up, Vol Dn) always run:
// nobody in the room need look at the screen to pause the music. They touch only the player,
// the play loop and its lines, and read the playlist, which no library task changes while it
// works (a tag edit hands its new songs to the playlist once it has ended). While a modal
// window is open, the navigation keys go to a box that the remote drives (a message box, the
// playlist dialog, the command menu); every other key is dropped, and why goes to the status
// line and the log. Keys wait rather than drop only while the library is read beside the event
// loop (WorkBesideEvents), which holds them before they get here. User-interface thread.
#pragma once

#include "controls/window/NavRouter.h"
#include "platform/CString.h"
#include "player/commands/MainCommands.h"

class QWidget;

class RemoteGate {
public:
    enum class Verdict { kRun, kDropForBox, kDropForTask };
    struct Situation {
        bool modalOpen = false;       // a modal window other than the main window is open
        bool libraryTask = false;     // that window is a library task's progress dialog
        bool remoteDrivesIt = false;  // the router sends the remote's navigation to it
    };

    // Whether command works the player alone (play, pause, stop, songs, seeking, volume).
    static bool isTransport(MainCommand command);
    static Verdict decide(MainCommand command, const Situation& now);
    // The windows as they stand; mainWindow runs a modal loop of its own and does not count.
    static Situation sense(const NavRouter& router, const QWidget* mainWindow);
    // The modal dialog that the remote's navigation keys drive as the keyboard's would
    // (DialogRemote): the active one, when the router does not drive it and it is no library
    // task's progress dialog; else null.
    static QWidget* undrivenDialog(const NavRouter& router, const QWidget* mainWindow);
    // "" when the key of function may run now; else the status line's reason, also logged.
    static CString refusal(int function, MainCommand command, const NavRouter& router,
                           const QWidget* mainWindow);
};
