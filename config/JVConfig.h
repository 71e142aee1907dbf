// The settings of the main program: the settings sheet's store side. It owns the General and
// Display pages, which hold their values for the whole run, and answers every accessor the
// rest of the program reads settings through. The sheet's window and the Remote page live
// with the windows (controls/settings, remote/); the remote's lines of the settings dump come
// through m_remoteSettings. User-interface thread only.
#pragma once

#include <functional>
#include <memory>

#include "config/CConfigDisplay.h"
#include "config/CConfigFiles.h"
#include "config/PlayerCallbacks.h"
#include "platform/CString.h"
#include "platform/CStringArray.h"
#include "platform/CStringList.h"
#include "platform/WinTypes.h"

class KVMap;
class RegistryKey;

class JVConfig {
public:
    explicit JVConfig(const CString& caption, UINT firstPage = 0);
    JVConfig(const JVConfig&) = delete;
    JVConfig& operator=(const JVConfig&) = delete;
    ~JVConfig();

    // Creates the pages; set m_callbacks first. Every accessor below assumes it
    // has run.
    void addPages();
    CConfigFiles* filesPage() { return m_filesPage.get(); }
    CConfigDisplay* displayPage() { return m_displayPage.get(); }
    const CString& caption() const { return m_caption; }

    // The sheet's saved place: TRUE, with where set, when both coordinates are non-zero.
    BOOL restoreWindowPos(POINT& where);
    // Stores the top-left corner of the sheet's window rectangle.
    void SaveWindowPos(const RECT& windowRect);

    CString getDbLocation() { return m_filesPage->m_dbLocation; }
    int getHideGenre() { return m_filesPage->m_hideGenre; }
    int getReplayGain() { return m_filesPage->m_replayGain; }
    double getReplayGainMultiplier() { return m_filesPage->getReplayGainMultiplier(); }
    int getDisplayComments() { return m_filesPage->m_displayComments; }
    int getLogging() { return m_filesPage->m_logging; }
    int getResumePlaying() { return m_filesPage->m_resumePlaying; }
    int getAlbumSortAlpha() { return m_filesPage->getAlbumSortAlpha(); }
    int getSortOrGenreChanged() { return m_filesPage->m_sortOrGenreChanged; }
    // See CConfigFiles::getFolders.
    bool getFolders(CStringArray& folders, CStringArray& excludes, const CString& dbLocation);
    void addFolders(const CStringArray& folders);
    void addExcludes(const CStringArray& paths);
    void removeFolder(const CStringArray& folders);

    // The fonts in force; the pointers stay valid for the run.
    LOGFONT* getFontTitles() { return m_displayPage->m_fontTitles; }
    LOGFONT* getFontPanel() { return m_displayPage->m_fontPanel; }
    LOGFONT* getFontColHdr() { return m_displayPage->m_fontColHdr; }
    COLORREF getColorBgPanel() { return m_displayPage->m_colorBgPanel; }
    COLORREF getColorBgNormal() { return m_displayPage->m_colorBgNormal; }
    COLORREF getColorBgHigh() { return m_displayPage->m_colorBgHigh; }
    COLORREF getColorBgSel() { return m_displayPage->m_colorBgSel; }
    COLORREF getColorFgPanel() { return m_displayPage->m_colorFgPanel; }
    COLORREF getColorFgNormal() { return m_displayPage->m_colorFgNormal; }
    COLORREF getColorFgHigh() { return m_displayPage->m_colorFgHigh; }
    COLORREF getColorFgSel() { return m_displayPage->m_colorFgSel; }
    COLORREF getColorFgColHdr() { return m_displayPage->m_colorFgColHdr; }
    COLORREF getColorBgColHdr() { return m_displayPage->m_colorBgColHdr; }
    int getBorderWidth() { return m_displayPage->m_borderWidth; }
    int getBorderHorz() { return m_displayPage->m_borderHorz; }
    int getBorderVert() { return m_displayPage->m_borderVert; }
    CString getSkinName() { return m_displayPage->m_skinName; }
    // The file's path in the current skin's folder; "" when it does not exist.
    CString getSkinFile(const CString& file) { return m_displayPage->skinFile(file, TRUE); }
    CString getSkinFolder() { return m_displayPage->skinFolder(); }
    void getSkins(CStringList& skins) { m_displayPage->getSkins(skins); }
    int setSkin(const CString& name) { return m_displayPage->setSkin(name); }
    int checkSkin(const CString& name, BOOL showReport) {
        return m_displayPage->checkSkin(name, showReport);
    }
    int checkCurrentSkin() { return m_displayPage->checkCurrentSkin(); }
    int useFallbackSkin() { return m_displayPage->useFallbackSkin(); }
    const CString& skinCopyFailures() const { return m_displayPage->skinCopyFailures(); }
    void reloadSkin() { m_displayPage->loadSkin(); }
    // The current skin's definition in force, as last read (the live skin takes a copy).
    const RegistryKey& skinDefinition() { return m_displayPage->m_skinDef; }
    // Reads the current skin's definition again, after its files were edited.
    void readSkinDefinition() { m_displayPage->readDefinition(true); }
    void readSkinValues(RegistryKey& store) { m_displayPage->ReadReg(store); }

    // Every page's settings: General, Display, then the remote's.
    void getSettings(KVMap& settings);
    // "Settings:" and one line a setting, in key order, whatever the log's level.
    void logSettings();

    // Values of other windows under the settings key; each call opens and closes the key. A
    // value that the store already holds is not written again.
    static void readDword(const CString& name, DWORD* out, DWORD defaultValue);
    static void writeDword(const CString& name, DWORD value);
    // A value of more than 998 characters reads as the default.
    static void readString(const CString& name, CString& out, const CString& defaultValue);
    static void writeString(const CString& name, const CString& value);

    PlayerCallbacks* m_callbacks = nullptr;
    // Adds the remote control's settings ("RemoteType") to a dump; the main window sets it, and
    // it stays empty in a run without windows.
    std::function<void(KVMap&)> m_remoteSettings;

private:
    CString m_caption;
    std::unique_ptr<CConfigFiles> m_filesPage;
    std::unique_ptr<CConfigDisplay> m_displayPage;
};
