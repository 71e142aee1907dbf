// Moving through the main window's five lists with the keys, the wheel and the remote: which
// list has the focus (the navigation target), what its selection change and its Select do
// (the library cascade, the playlist), paging, and Delete on the focused list.
// User-interface thread.
#pragma once

#include "controls/window/NavTarget.h"
#include "player/commands/LibraryCommands.h"
#include "player/lists/LibraryLists.h"
#include "player/mainwindow/MainWindowControls.h"
#include "player/commands/PlaylistCommands.h"

// Where a command came from: a library deletion is never made from the remote.
enum class CommandSource { kWindow, kRemote };

class ListNavigation {
public:
    // All outlive the navigation.
    ListNavigation(MainWindowControls& controls, NavTarget& target, LibraryLists& lists,
                   PlaylistCommands& playlist, LibraryCommands& library, LibraryListsHost& host);

    // A list took or lost the keyboard focus.
    void listFocusIn(CSkinListBox* list);
    void listFocusOut();
    // The focused list's selection moved.
    void OnSelChangeFocused();
    // Select (Enter, the remote's Select) on the focused list; FALSE when no list has it.
    BOOL OnSelectFocused();
    void OnPageUp();
    void OnPageDown();
    void OnDelete(CommandSource source);
    ListKind focusedKind() const;

private:
    MainWindowControls& controls_;
    NavTarget& target_;
    LibraryLists& lists_;
    PlaylistCommands& playlist_;
    LibraryCommands& library_;
    LibraryListsHost& host_;
};
