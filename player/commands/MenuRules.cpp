/*
 * Decides from plain values what the menus offer; skinItems numbers the skins by position and
 * skinForId counts the same way back, so both must walk the list in the same order.
 */
#include "player/commands/MenuRules.h"

namespace MenuRules {

ContextItems contextItems(int contextList) {
    const bool playlist = contextList == 5;
    ContextItems items{};
    // Songs (4) and the playlist (5) can be played at once; genres, artists and albums cannot.
    items.quickPlay = contextList == 4 || playlist;
    items.addToPlaylist = !playlist;
    items.editAudioTag = !playlist;
    items.deleteFromLibrary = !playlist;
    items.deleteFromPlaylist = playlist;
    return items;
}

std::vector<SkinItem> skinItems(const CStringList& skinNames, const CString& currentSkin) {
    std::vector<SkinItem> items;
    UINT id = kFirstSkinId;
    // The bound leaves room for 34767 - 33768 = 999 skins; later ones get no item.
    for (POSITION pos = skinNames.GetHeadPosition(); pos != nullptr && id < kSkinIdBound; ++id) {
        const CString& name = skinNames.GetNext(pos);
        items.push_back({id, name, name == currentSkin});
    }
    return items;
}

CString skinForId(const CStringList& skinNames, UINT id) {
    if (id < kFirstSkinId || id >= kSkinIdBound)
        return "";
    UINT at = kFirstSkinId;
    for (POSITION pos = skinNames.GetHeadPosition(); pos != nullptr; ++at) {
        const CString& name = skinNames.GetNext(pos);
        if (at == id)
            return name;
    }
    return "";
}

}  // namespace MenuRules
