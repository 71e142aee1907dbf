// The main window's two pop-up menus: the menu button's (open a file, the music library's
// commands, the skins, the player's commands, the playlist editor, settings, search, help,
// about, exit) and a list's context menu (edit the tags, add to the playlist, quick play,
// delete from the library or the playlist), each item enabled as the list allows.
// User-interface thread.
#pragma once

#include <QAction>
#include <QMenu>
#include <functional>

#include "config/JVConfig.h"
#include "player/commands/LibraryCommands.h"
#include "player/lists/ListNavigation.h"
#include "player/commands/MainCommands.h"
#include "player/commands/PlaylistCommands.h"
#include "player/lists/SearchRow.h"

class MainMenus {
public:
    // What the menus do that belongs to the window itself.
    struct WindowActions {
        std::function<void(MainCommand)> runCommand;
        std::function<void()> openSettings;
        std::function<void()> showHelp;
        std::function<void()> showAbout;
        std::function<void()> closeWindow;
        // The skin was changed in the settings: the window takes it up.
        std::function<void()> skinChanged;
    };
    // All outlive the menus; parent is the menus' parent window.
    MainMenus(QWidget* parent, MainWindowControls& controls, JVConfig& settings,
              LibraryLists& lists, PlaylistCommands& playlist, LibraryCommands& library,
              SearchRow& search, ListNavigation& navigation, WindowActions actions);

    // The menu button's menu, below the button.
    void OnButtonMenu();
    // The context menu of list at the screen point; nothing outside a row of a library list.
    // From the keyboard (the menu key, Shift+F10) it is the selected row's, shown below it.
    void OnContextMenu(CSkinListBox* list, const QPoint& screen, bool fromKeyboard = false);
    // The skin of a skin item of the menu button's menu.
    void OnSkinPic(UINT id);

    // Runs a pop-up menu at a screen point; tests choose an action instead.
    std::function<QAction*(QMenu&, const QPoint&)> execMenu;

private:
    QAction* popUp(QMenu& menu, const QPoint& screen);
    void addLibraryMenu(QMenu& menu);
    void addSkinMenu(QMenu& menu);
    void addPlayerMenu(QMenu& menu);
    void runContextItem(UINT id, ListKind list);

    QWidget* parent_;
    MainWindowControls& controls_;
    JVConfig& settings_;
    LibraryLists& lists_;
    PlaylistCommands& playlist_;
    LibraryCommands& library_;
    SearchRow& search_;
    ListNavigation& navigation_;
    WindowActions actions_;
};
