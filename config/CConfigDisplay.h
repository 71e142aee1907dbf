// The Display settings page as the store of the current skin: the skins folder, the current
// skin's name and its definition in force (SkinDef.jvsd with SkinDefCustom.jvsd laid over
// it), the display values taken from it (colours, 3-D edges, fonts, margins), the check of a
// skin's files, keys and values, the list of usable skins, switching to another skin, the
// fallback to a usable one, saving the user's changes into the skin's custom file, and the
// main window's text size (a setting of the program, not of the skin). The object lives for
// the whole run; its window, when one is open, is reached through a PageWindow.
// User-interface thread only.
#pragma once

#include <utility>
#include <vector>

#include "config/PageWindow.h"
#include "config/PlayerCallbacks.h"
#include "platform/CMapString.h"
#include "platform/CString.h"
#include "platform/CStringList.h"
#include "platform/WinTypes.h"
#include "util/RegistryKey.h"
#include "util/SettingsNames.h"

class KVMap;

class CConfigDisplay {
public:
    // The twelve 3-D edge colours: group (ColHdr, Data, Status) times edge.
    enum Edge { InUL, InLR, OutUL, OutLR };
    enum Group { ColHdr, Data, Status };
    static constexpr int kEdges = 4;
    static constexpr int kGroups = 3;

    // The size of the main window's text and pictures ("TextScale" under the settings key):
    // kTextScaleAutomatic draws the skin at its own size in a normal window and at the TV
    // size (scaled with the window's height) when the window is maximized or full screen;
    // any other value is a percentage of the skin's own size, whatever the window does.
    static constexpr const char* kTextScaleKey = settings::kTextScale;
    static constexpr int kTextScaleAutomatic = static_cast<int>(settings::kTextScaleDefault);
    struct TextScaleChoice {
        int value;
        const char* name;
    };
    // The choices the Display page offers, Automatic first.
    static const std::vector<TextScaleChoice>& textScaleChoices();
    // A stored value that is not one of the choices reads as Automatic.
    static int textScaleFromStored(DWORD stored);
    // textScaleFromStored, logging once a run a value that is none of the choices.
    static int readTextScale(DWORD stored);

    // callbacks may be null; slot 1 gives the data folder (without it the registry's
    // DbLocation does), slot 0 redraws the main window after a changed OK. Loads the skin.
    explicit CConfigDisplay(PlayerCallbacks* callbacks);
    // The font pointers handed out point into the object itself.
    CConfigDisplay(const CConfigDisplay&) = delete;
    CConfigDisplay& operator=(const CConfigDisplay&) = delete;

    void setDefaults();
    // Defaults, then the skins folder (where the shipped skins are copied when missing), the
    // current skin's name and its definition in force.
    void loadSkin();
    // Reads SkinDef.jvsd (and the custom file over it) of the current skin into m_skinDef, the
    // one read of the definition that the live skin and the dialogs take theirs from.
    void readDefinition(bool withCustom);
    // Takes every display value from the store; values outside the rules are taken as read.
    void ReadReg(RegistryKey& store);
    // Puts every display value into the store. A value that the skin check would reject is
    // not put (a bad value already in the store is removed), so that a saved custom file
    // never makes its skin unusable.
    void StoreREg(RegistryKey& store);

    // The file's path in the current skin's folder; with mustExist, "" when it is missing.
    CString skinFile(const CString& file, BOOL mustExist) const;
    // The file's path in another skin's folder; "" when it is missing.
    CString skinFileIn(const CString& skin, const CString& file) const;

    // 1 when the skin's files, keys and values are all there and sound. Otherwise 0, the
    // report written to the log and, with showReport, shown in a "Bad skin" box.
    // The folder of the current skin.
    CString skinFolder() const;
    int checkSkin(const CString& skin, BOOL showReport);
    // Applies the value rules to every pair of store (in key order), crossing each key off
    // m_requiredKeys and appending a line to report for each failing pair; 1 when all pass.
    int checkSkinValues(KVMap& store, CString& report);
    void fillRequiredKeys();

    // The skins of the skins folder that pass their check, in byte order of their names; the
    // folder "Jukovant" is never listed.
    void getSkins(CStringList& skins);
    void readSkins(CStringList& skins);
    // Refreshes the skin list of the open window.
    void readSkins();
    // Makes skin the current skin; 0, with nothing changed, when its check fails.
    int setSkin(const CString& skin);
    int checkCurrentSkin();
    // Switches to "JVClassic" or else the first usable skin; 0 when there is none.
    int useFallbackSkin();
    // Why the shipped skins could not be copied into the skins folder at this start (a line a
    // skin, with the system's reason); empty when nothing failed.
    const CString& skinCopyFailures() const { return m_skinCopyFailures; }

    // Every display value into SkinDefCustom.jvsd.
    void saveSkinValues();
    // The file part of the page's OK: only the display values that differ from those read
    // with the skin (or saved since) go into SkinDefCustom.jvsd, so that values another
    // instance saved meanwhile survive unless they were changed here too.
    void saveChangedSkinValues();
    // The file part of Restore: the definition in force becomes SkinDef.jvsd alone.
    void restoreSkinValues();

    // "SkinsDir" and "Skin".
    void getSettings(KVMap& settings);
    // The page's OK and Apply: SkinName, when it differs from the one read or last written,
    // and the changed values of the custom file are written, a failure told in one box; when
    // values changed the skin is reloaded and the main window redrawn.
    void OnOK();
    // Asks, then restores the skin's own values (nothing is written until the next OK).
    void OnRestore();
    void setChanged(int flag);

    void setWindow(PageWindow* window) { m_window = window; }
    BOOL isModified() const { return m_modified; }

    PlayerCallbacks* m_callbacks = nullptr;
    COLORREF m_colorBgPanel = 0;
    COLORREF m_colorBgNormal = 0;
    COLORREF m_colorBgHigh = 0;
    COLORREF m_colorBgSel = 0;
    COLORREF m_colorFgPanel = 0;
    COLORREF m_colorFgNormal = 0;
    COLORREF m_colorFgHigh = 0;
    COLORREF m_colorFgSel = 0;
    COLORREF m_colorFgColHdr = 0;
    COLORREF m_colorBgColHdr = 0;
    COLORREF m_color3d[kGroups * kEdges] = {};
    int m_3dDataWindows = 0;
    int m_3dColHdrs = 0;
    int m_3dStatus = 0;
    LOGFONT* m_fontTitles = &m_logFontTitles;
    LOGFONT* m_fontPanel = &m_logFontPanel;
    LOGFONT* m_fontColHdr = &m_logFontColHdr;
    LOGFONT m_logFontTitles{};
    LOGFONT m_logFontPanel{};
    LOGFONT m_logFontColHdr{};
    LOGFONT m_sampleLogFontTitles{};
    LOGFONT m_sampleLogFontPanel{};
    LOGFONT m_sampleLogFontColHdr{};
    CString m_skinName = "JVClassic";
    int m_borderWidth = 5;
    int m_borderHorz = 5;
    int m_borderVert = 5;
    int m_skinValuesChanged = 0;
    int m_textScale = kTextScaleAutomatic;
    RegistryKey m_skinDef;
    CString m_skinsDir;
    CString m_skinCopyFailures;
    CMapStringToString m_requiredKeys;

    // The key of a 3-D edge colour, e.g. "Color3dDataOutLR".
    static CString color3dKey(int group, int edge);
    static int color3dIndex(int group, int edge) { return group * kEdges + edge; }

private:
    using ValueTexts = std::vector<std::pair<CString, CString>>;

    CString dataFolder() const;
    // Every display value as the text the skin files hold, in a fixed order.
    ValueTexts valueTexts() const;
    // The values in force now are those the skin's files hold.
    void rememberValues() { m_valuesRead = valueTexts(); }
    // The check, optionally without the skin's custom file.
    int checkSkinFiles(const CString& skin, BOOL showReport, bool withCustom);
    // When every skin fails, a skin that only its custom file spoils is made usable by
    // setting that file aside. The skin's name, or "" when there is none.
    CString rescueSkin();
    void showValues();

    PageWindow* m_window = nullptr;
    BOOL m_modified = FALSE;
    // As last read from the store or the skin's files, or written there.
    CString m_skinNameRead;
    int m_textScaleRead = kTextScaleAutomatic;
    ValueTexts m_valuesRead;
};
