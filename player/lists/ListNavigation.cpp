/*
 * Keyboard focus sets the navigation target, and the other handlers ask it which list they are to
 * act on. A selection change or Select then goes to the cascade or the playlist, by the kind of
 * that list. Paging moves the selection through the target and ends in the same selection-change
 * handler, so the lists below follow it as they do any other move.
 */
#include "player/lists/ListNavigation.h"

#include "util/Logger.h"

ListNavigation::ListNavigation(MainWindowControls& controls, NavTarget& target, LibraryLists& lists,
                               PlaylistCommands& playlist, LibraryCommands& library,
                               LibraryListsHost& host)
    : controls_(controls),
      target_(target),
      lists_(lists),
      playlist_(playlist),
      library_(library),
      host_(host) {}

ListKind ListNavigation::focusedKind() const {
    return controls_.kindOf(target_.list());
}

// The target is set first, as later commands find their list through it. For the playlist the
// entry is shown and its selection handled at once; the library lists show the text the cascade
// remembers.
void ListNavigation::listFocusIn(CSkinListBox* list) {
    target_.setList(list);
    if (list == controls_.playlistList()) {
        playlist_.noteSelection();
        host_.showSelection(playlist_.currentEntry());
        playlist_.OnSelchangePlaylist();
        if (list->GetCount() == 0)
            list->refresh();
        return;
    }
    const LibraryLists& l = lists_;
    const CString& current = list == controls_.genreList()    ? l.curGenre
                             : list == controls_.artistList() ? l.curArtist
                             : list == controls_.albumList()  ? l.curAlbum
                                                              : l.curSong;
    // An empty list has nothing to say; an empty message would only hide the lasting status
    // (on a first start, where music is added) for a few seconds.
    if (!current.IsEmpty())
        host_.showSelection(current);
    list->refresh();
}

// The control that loses the focus is repainted before the target is cleared, since afterwards the
// target could no longer name it.
void ListNavigation::listFocusOut() {
    if (QWidget* current = target_.currentControl())
        current->update();
    target_.clear();
}

void ListNavigation::OnSelChangeFocused() {
    CSkinListBox* list = target_.list();
    switch (controls_.kindOf(list)) {
        case ListKind::kGenres:
            lists_.OnSelchangeGenres();
            break;
        case ListKind::kArtists:
            lists_.OnSelchangeArtists();
            break;
        case ListKind::kAlbums:
            lists_.OnSelchangeAlbums();
            break;
        case ListKind::kPlaylist:
            playlist_.OnSelchangePlaylist();
            break;
        case ListKind::kSongs:
            break;
        // Returning here skips the refresh below, which needs a list.
        case ListKind::kNone:
            return;
    }
    list->refresh();
}

// 1 tells that a list had the focus, not that something was added: a double-click may only have
// posted its deferred message.
BOOL ListNavigation::OnSelectFocused() {
    switch (focusedKind()) {
        case ListKind::kGenres:
            lists_.OnDblclkGenres();
            return 1;
        case ListKind::kArtists:
            lists_.OnDblclkArtists();
            return 1;
        case ListKind::kAlbums:
            lists_.OnDblclkAlbums();
            return 1;
        case ListKind::kSongs:
            lists_.OnDblclkSongs();
            return 1;
        case ListKind::kPlaylist:
            playlist_.OnDblclkPlaylist();
            return 1;
        case ListKind::kNone:
            break;
    }
    return 0;
}

void ListNavigation::OnPageUp() {
    CSkinListBox* list = target_.list();
    if (!list || list->GetItemHeight() <= 0)
        return;
    // A page is the whole rows that fit, less one, so that a row of the old page stays in view:
    // 200 pixels at 18 a row give 11, and the selection moves by 10.
    target_.up(list->height() / list->GetItemHeight() - 1);
    OnSelChangeFocused();
}

void ListNavigation::OnPageDown() {
    CSkinListBox* list = target_.list();
    if (!list || list->GetItemHeight() <= 0)
        return;
    target_.down(list->height() / list->GetItemHeight() - 1);
    OnSelChangeFocused();
}

void ListNavigation::OnDelete(CommandSource source) {
    ScopeTrace trace("OnDelete");
    const ListKind kind = focusedKind();
    // A playlist entry may be deleted from either source; only the library branch asks for the
    // window.
    if (kind == ListKind::kPlaylist)
        playlist_.deleteSelectedEntry();
    else if (kind != ListKind::kNone && source == CommandSource::kWindow)
        library_.deleteFromLibrary(kind);
}
