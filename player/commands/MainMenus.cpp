/*
 * Builds the two pop-up menus afresh for each opening, so that check marks and enabled items show
 * the state of that moment, and runs both through popUp. The button menu's items carry handlers
 * that call the other command objects or the window's actions. The context menu's items carry only
 * an id, which runContextItem turns into a call once the menu has closed. A context command is
 * told the list but not the row, so OnContextMenu selects the row first. When execMenu is set it
 * replaces the real menu loop, and popUp returns what it chose.
 */
#include "player/commands/MainMenus.h"

#include <algorithm>

#include "controls/window/DesktopFontScale.h"
#include "controls/window/WinMapping.h"

#include "player/mainwindow/MainControls.h"
#include "player/commands/MenuRules.h"
#include "util/Logger.h"

namespace {

// The menu owns the new action, and the handler's connection ends with it. The action is returned
// so that callers can attach the id or a check mark.
QAction* addItem(QMenu& into, const char* text, std::function<void()> handler) {
    QAction* action = into.addAction(QString::fromUtf8(text));
    QObject::connect(action, &QAction::triggered, std::move(handler));
    return action;
}

// The menus measure an item a little narrower than they draw it once the application's font
// is larger than the desktop's (the TV size), and cut its middle out: each menu, and each of
// its submenus, gets that room back.
void widenForLargeText(QMenu& menu) {
    // At a factor of 1 or less the menu keeps its natural width.
    if (DesktopFontScale::factor() <= 1)
        return;
    // The extra room is two text heights: a menu that asks for 200 pixels with a font 30 high gets
    // at least 260.
    menu.setMinimumWidth(menu.sizeHint().width() + 2 * menu.fontMetrics().height());
    for (QAction* item : menu.actions())
        if (QMenu* sub = item->menu())
            widenForLargeText(*sub);
}

}  // namespace

MainMenus::MainMenus(QWidget* parent, MainWindowControls& controls, JVConfig& settings,
                     LibraryLists& lists, PlaylistCommands& playlist, LibraryCommands& library,
                     SearchRow& search, ListNavigation& navigation, WindowActions actions)
    : parent_(parent),
      controls_(controls),
      settings_(settings),
      lists_(lists),
      playlist_(playlist),
      library_(library),
      search_(search),
      navigation_(navigation),
      actions_(std::move(actions)) {}

// Returns the action taken, or null when the menu was dismissed. The items must be complete before
// the call, because both the highlight and the width are worked out from them.
QAction* MainMenus::popUp(QMenu& menu, const QPoint& screen) {
    // The first item is highlighted, so that Enter and the remote's Select take it at once and
    // the arrows start from it.
    const QList<QAction*> items = menu.actions();
    // Greyed items and separators are passed over. In the playlist's context menu the tag editor
    // and the add item are disabled, so Quick Play is highlighted.
    const auto first = std::find_if(items.begin(), items.end(), [](const QAction* item) {
        return item->isEnabled() && item->isVisible() && !item->isSeparator();
    });
    if (first != items.end())
        menu.setActiveAction(*first);
    widenForLargeText(menu);
    CString line;
    // The converted text is a temporary that lives to the end of this statement, long enough for
    // Format to read its characters.
    line.Format("menu at %d,%d: %s", screen.x(), screen.y(),
                first == items.end() ? "" : fromQString((*first)->text()).c_str());
    logger.log(line);
    return execMenu ? execMenu(menu, screen) : menu.exec(screen);
}

// Settles the row and the point first, then selects the row, then shows the menu. The focus and
// the navigation move to the list even when no menu follows, as after a click below the last row
// of a library list.
void MainMenus::OnContextMenu(CSkinListBox* list, const QPoint& screen, bool fromKeyboard) {
    const ListKind kind = controls_.kindOf(list);
    if (kind == ListKind::kNone)
        return;
    list->setFocus(fromKeyboard ? Qt::OtherFocusReason : Qt::MouseFocusReason);
    navigation_.listFocusIn(list);
    int row = -1;
    QPoint at = screen;
    // From the keyboard the selected row decides the place. Its rectangle is clipped to the list,
    // so a half-hidden row still gives a visible point; a row scrolled out of view leaves the
    // caller's point. A row at left 0, 20 high, with its bottom at 59 puts the menu at 20,59 of
    // the list.
    if (fromKeyboard) {
        row = list->GetCurSel();
        if (row >= 0) {
            const QRect shown = list->itemRect(row).intersected(list->rect());
            if (!shown.isEmpty())
                at = list->mapToGlobal(QPoint(shown.left() + shown.height(), shown.bottom()));
        }
    } else {
        const POINT point{screen.x(), screen.y()};
        // The list answers for any point of its client area, below its last row too.
        row = list->itemFromScreenPoint(&point);
        if (row >= list->GetCount())
            row = -1;
    }
    // The playlist's menu opens without a row as well; its commands then find no selection and
    // have to cope with that themselves.
    if (kind != ListKind::kPlaylist && row < 0)
        return;
    // The commands act on the list's selection, so the row under the pointer must be selected, and
    // the navigation told, before an item can run.
    if (row >= 0) {
        list->SetCurSel(row);
        navigation_.OnSelChangeFocused();
    }

    // The list's kind is passed as a plain number, so the values of ListKind have to agree with
    // the 1 to 5 that contextItems expects.
    const MenuRules::ContextItems items = MenuRules::contextItems(static_cast<int>(kind));
    QMenu menu(parent_);
    auto add = [&](UINT id, const char* text, bool enabled) {
        QAction* action = menu.addAction(QString::fromUtf8(text));
        action->setData(id);
        action->setEnabled(enabled);
    };
    add(MenuRules::kEditAudioTag, "Edit Audio Tag", items.editAudioTag);
    menu.addSeparator();
    add(MenuRules::kAddToPlaylist, "Add to Playlist", items.addToPlaylist);
    add(MenuRules::kQuickPlay, "Quick Play", items.quickPlay);
    menu.addSeparator();
    add(MenuRules::kDeleteFromLibrary, "Delete from Library", items.deleteFromLibrary);
    add(MenuRules::kDeleteFromPlaylist, "Delete from Playlist", items.deleteFromPlaylist);
    QAction* chosen = popUp(menu, at);
    // A replaced execMenu may hand back a greyed item, hence the second test. The action belongs
    // to the local menu, so its id is read before this method returns.
    if (chosen && chosen->isEnabled())
        runContextItem(chosen->data().toUInt(), kind);
}

void MainMenus::runContextItem(UINT id, ListKind list) {
    switch (id) {
        case MenuRules::kEditAudioTag:
            library_.editTags(list);
            return;
        case MenuRules::kAddToPlaylist: {
            ScopeTrace trace("OnAddToPlaylist");
            // The playlist's entries are not added to the playlist again; for a library list the
            // focused selection is taken just as Enter would take it.
            if (list != ListKind::kPlaylist)
                navigation_.OnSelectFocused();
            return;
        }
        case MenuRules::kQuickPlay:
            playlist_.OnQuickPlay(list);
            return;
        case MenuRules::kDeleteFromLibrary:
            library_.deleteFromLibrary(list);
            return;
        case MenuRules::kDeleteFromPlaylist:
            navigation_.OnDelete(CommandSource::kWindow);
            return;
        default:
            return;
    }
}

// The handlers capture this object, which is still there when they run because the menu lives only
// inside OnButtonMenu.
void MainMenus::addLibraryMenu(QMenu& menu) {
    QMenu* library = menu.addMenu("Music Library");
    addItem(*library, "Add music to Library", [this] {
        library_.OnMenuAddMusic();
    })->setData(32821);
    addItem(*library, "Search for new/modified files", [this] {
        library_.OnMenuSearchNew();
    })->setData(32823);
    addItem(*library, "Complete Rebuild", [this] {
        library_.OnMenuCompleteRebuild();
    })->setData(32822);
    library->addSeparator();
    addItem(*library, "Export tags", [this] { library_.OnMenuExportLibrary(); })->setData(32856);
}

void MainMenus::addSkinMenu(QMenu& menu) {
    QMenu* skins = menu.addMenu("S&kin");
    CStringList skinNames;
    settings_.getSkins(skinNames);
    for (const MenuRules::SkinItem& skin :
         MenuRules::skinItems(skinNames, settings_.getSkinName())) {
        // The id is copied for the handler, since the skin item is gone when the loop ends and the
        // click comes later.
        const UINT id = skin.id;
        QAction* action = addItem(*skins, skin.name.c_str(), [this, id] { OnSkinPic(id); });
        action->setData(id);
        action->setCheckable(true);
        action->setChecked(skin.checked);
    }
}

// The text after the tab appears in the menu's shortcut column and binds no key. The keys
// themselves come from altKeyCommand, so a letter changed there must be changed in this table as
// well.
void MainMenus::addPlayerMenu(QMenu& menu) {
    struct PlayerItem {
        UINT id;
        const char* text;
        const char* keys;
        MainCommand command;
    };
    static constexpr PlayerItem kPlayerItems[] = {
        {32860, "Alpha Down", "Alt+K", MainCommand::kAlphaDown},
        {32859, "Alpha Up", "Alt+J", MainCommand::kAlphaUp},
        {32849, "Clear", "Alt+C", MainCommand::kClearPlaylist},
        {32854, "Fast Forward", "Alt+F", MainCommand::kSeekForward},
        {32850, "Load", "Alt+L", MainCommand::kLoadPlaylist},
        {32846, "Next Song", "Alt+N", MainCommand::kNextSong},
        {32844, "Pause", "Alt+A", MainCommand::kPause},
        {32843, "Play", "Alt+P", MainCommand::kPlay},
        {32845, "Previous Song", "Alt+I", MainCommand::kPreviousSong},
        {32847, "Randomize", "Alt+D", MainCommand::kRandomizePlaylist},
        {32851, "Save", "Alt+V", MainCommand::kSavePlaylist},
        {32848, "Shuffle", "Alt+H", MainCommand::kShufflePlaylist},
        {32842, "Stop", "Alt+S", MainCommand::kStop},
        {32855, "Reverse", "Alt+E", MainCommand::kSeekBack},
        {32853, "Volume Down", "Alt+O", MainCommand::kVolumeDown},
        {32852, "Volume Up", "Alt+U", MainCommand::kVolumeUp},
    };
    QMenu* player = menu.addMenu("Player");
    for (const PlayerItem& entry : kPlayerItems) {
        const MainCommand command = entry.command;
        const CString text = CString(entry.text) + "\t" + entry.keys;
        addItem(*player, text.c_str(), [this, command] {
            actions_.runCommand(command);
        })->setData(entry.id);
    }
}

void MainMenus::OnButtonMenu() {
    QMenu menu(parent_);
    addItem(menu, "Open...", [this] { library_.OnOpenFileButton(); })->setData(32857);
    menu.addSeparator();
    addLibraryMenu(menu);
    addSkinMenu(menu);
    addPlayerMenu(menu);
    addItem(menu, "&Playlist editor", [this] { playlist_.OnMenuEditPlaylist(); })->setData(32824);
    addItem(menu, "&Settings", [this] { actions_.openSettings(); })->setData(32799);
    menu.addSeparator();
    // Whether the search row is shown is asked again at the click. The check mark below comes from
    // the same question, so it cannot drift from the row's real state between two openings.
    QAction* searchItem = addItem(menu, "S&earch", [this] {
        if (search_.shown())
            search_.OnNoSearchDlg();
        else
            search_.OnSearchDlg();
    });
    searchItem->setData(32829);
    searchItem->setCheckable(true);
    searchItem->setChecked(search_.shown());
    addItem(menu, "&Help", [this] { actions_.showHelp(); })->setData(32805);
    addItem(menu, "&About", [this] { actions_.showAbout(); })->setData(25);
    addItem(menu, "E&xit", [this] { actions_.closeWindow(); })->setData(32793);

    // The point just under the button's lower left corner; without a button, the parent's upper
    // left corner.
    const QWidget* button = controls_.control(ctl::kMenuButton);
    const QPoint corner = button ? button->mapToGlobal(QPoint(0, button->height()))
                                 : parent_->mapToGlobal(QPoint(0, 0));
    // QMenu::exec triggers the chosen action itself, while execMenu only names one. Without the
    // test for execMenu a handler would run twice in the real menu.
    if (QAction* chosen = popUp(menu, corner); chosen && execMenu)
        chosen->trigger();
}

// The id stands for a position in the skin list, which is read again here. The window is told only
// when the id named a skin and the settings accepted it.
void MainMenus::OnSkinPic(UINT id) {
    CStringList skinNames;
    settings_.getSkins(skinNames);
    const CString name = MenuRules::skinForId(skinNames, id);
    if (!name.IsEmpty() && settings_.setSkin(name))
        actions_.skinChanged();
}
