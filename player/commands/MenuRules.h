// Which items of the main window's menus are offered: the list context menu's items for the
// list it was opened over, and the skin sub-menu built from the installed skins.
#pragma once

#include <vector>

#include "platform/CString.h"
#include "platform/CStringList.h"
#include "platform/WinTypes.h"

namespace MenuRules {

// Command ids of the list context menu.
inline constexpr UINT kEditAudioTag = 32810;
inline constexpr UINT kAddToPlaylist = 32826;
inline constexpr UINT kQuickPlay = 32827;
inline constexpr UINT kDeleteFromLibrary = 32862;
inline constexpr UINT kDeleteFromPlaylist = 32828;

// The first and the bound of the skin items' ids.
inline constexpr UINT kFirstSkinId = 33768;
inline constexpr UINT kSkinIdBound = 34767;

struct ContextItems {
    bool editAudioTag;
    bool addToPlaylist;
    bool quickPlay;
    bool deleteFromLibrary;
    bool deleteFromPlaylist;
};
// contextList: 1 genres, 2 artists, 3 albums, 4 songs, 5 playlist. Items not enabled are
// shown greyed.
ContextItems contextItems(int contextList);

struct SkinItem {
    UINT id;
    CString name;
    bool checked;
};
// One item a skin, in order, while the ids stay below the bound; the current skin checked.
std::vector<SkinItem> skinItems(const CStringList& skinNames, const CString& currentSkin);
// The skin of an item id; "" for an id that names none.
CString skinForId(const CStringList& skinNames, UINT id);

}  // namespace MenuRules
