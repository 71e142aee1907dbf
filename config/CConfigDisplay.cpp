/*
 * Keeps the display values of the current skin in memory and moves them between the skin's files,
 * the settings store and an open page window. Loading sets defaults, reads the definition into
 * m_skinDef and lets ReadReg overlay the members; a snapshot of all values as text is then kept in
 * m_valuesRead. Saving builds the same texts again and writes those that differ from the snapshot,
 * each passing the value rules first. Switching skins goes through checkSkinFiles, which uses
 * m_requiredKeys as a scratch set that must be refilled before every check.
 */
#include "config/CConfigDisplay.h"

#include <cstdlib>

#include "config/BmpFile.h"
#include "config/ShippedSkins.h"
#include "config/SkinDefinition.h"
#include "config/SkinRules.h"
#include "platform/CFileFind.h"
#include "platform/Paths.h"
#include "util/AppMessageBox.h"
#include "util/ConfigFileParser.h"
#include "util/DataFolder.h"
#include "util/FileUtil.h"
#include "util/KVMap.h"
#include "util/Logger.h"
#include "util/Misc.h"
#include "util/NumberText.h"
#include "util/SettingRanges.h"
#include "util/Settings.h"
#include "util/SettingsAlert.h"
#include "util/SettingsNames.h"
#include "util/String.h"

namespace {

constexpr const char* kDefaultFont =
    "FFFFFFF4 00000000 00000000 00000000 000002BC 00 00 00 00 00 00 00 00 Arial";

// The classic desktop colours stand in for the system colours of the 3-D edge defaults:
// dark shadow, light, shadow and highlight.
constexpr COLORREF kDefaultEdges[CConfigDisplay::kEdges] = {RGB(64, 64, 64), RGB(212, 208, 200),
                                                            RGB(128, 128, 128), RGB(255, 255, 255)};

// Indexed by the Group and Edge enums of the class, so the order must follow theirs. The names are
// also parts of the keys in the skin files, and a changed spelling would no longer find stored
// colours.
const char* const kGroupNames[CConfigDisplay::kGroups] = {"ColHdr", "Data", "Status"};
const char* const kEdgeNames[CConfigDisplay::kEdges] = {"InUL", "InLR", "OutUL", "OutLR"};

// Pairs a key with a pointer to member, so that ReadReg and valueTexts share one table and a
// colour added to it is both read and saved.
struct ColourValue {
    const char* key;
    COLORREF CConfigDisplay::*member;
};

// The order in which the colours are read and written.
const ColourValue kColours[] = {
    {"ColorBgPanel", &CConfigDisplay::m_colorBgPanel},
    {"ColorBgNormal", &CConfigDisplay::m_colorBgNormal},
    {"ColorBgHigh", &CConfigDisplay::m_colorBgHigh},
    {"ColorBgSel", &CConfigDisplay::m_colorBgSel},
    {"ColorFgPanel", &CConfigDisplay::m_colorFgPanel},
    {"ColorFgNormal", &CConfigDisplay::m_colorFgNormal},
    {"ColorFgHigh", &CConfigDisplay::m_colorFgHigh},
    {"ColorFgSel", &CConfigDisplay::m_colorFgSel},
    {"ColorBgColHdr", &CConfigDisplay::m_colorBgColHdr},
    {"ColorFgColHdr", &CConfigDisplay::m_colorFgColHdr},
};

// The pairs of a key/value file, the first occurrence of a key winning; a missing file or an
// empty path gives no pairs.
void readPairs(const CString& path, KVMap& pairs) {
    if (path.IsEmpty())
        return;
    kvstack stack;
    ParseConfigFile(path, stack);
    // Last pair first, so that the first occurrence is set last and stays.
    while (!stack.empty()) {
        // With Key=1 and further down Key=2 in the file, 2 is set first and 1 then replaces it.
        pairs.set(stack.top().key, stack.top().value);
        stack.pop();
    }
}

// Puts text under key unless the value rules reject it; then a rejected value already in the
// store goes too, and a sound one stays.
void putChecked(RegistryKey& store, const char* key, const CString& text) {
    // checkValue answers with an empty text for a sound value and with a report line for a bad
    // one.
    const CString problem = SkinRules::checkValue(key, text);
    if (problem.IsEmpty()) {
        store.writeString(key, text);
        return;
    }
    // The stored value is judged by the same rule. If it were bad and stayed, the skin would go on
    // failing its check because of this key.
    const CString old = store.readCString(key, "");
    if (!old.IsEmpty() && !SkinRules::checkValue(key, old).IsEmpty())
        store.deleteValue(key);
    CString line = problem;
    // The rule's text is made for a report of many lines, so its line end is cut off for the log.
    line.TrimRight("\r\n");
    logger.write("Not saved in the skin:", line);
}

// The text writeDWORD would write.
CString numberText(int value) {
    // A negative value wraps to its unsigned form, -1 to 4294967295, and ReadReg's cast to int
    // turns it back.
    return UIntToString(static_cast<DWORD>(value));
}

}  // namespace

const std::vector<CConfigDisplay::TextScaleChoice>& CConfigDisplay::textScaleChoices() {
    // Built once, on the first call, and kept for the whole run, so the reference handed out stays
    // valid.
    static const std::vector<TextScaleChoice> choices = {
        {kTextScaleAutomatic, "Automatic (TV size when maximized)"},
        {100, "Normal (100 %)"},
        {125, "Large (125 %)"},
        {150, "Larger (150 %)"},
        {175, "Extra large (175 %)"},
        {200, "Huge (200 %)"},
    };
    return choices;
}

int CConfigDisplay::textScaleFromStored(DWORD stored) {
    for (const TextScaleChoice& choice : textScaleChoices()) {
        // Compared as DWORD, so a stored number too large for an int cannot match by accident. A
        // stored 125 gives 125, while 130 falls through to Automatic.
        if (static_cast<DWORD>(choice.value) == stored)
            return choice.value;
    }
    return kTextScaleAutomatic;
}

int CConfigDisplay::readTextScale(DWORD stored) {
    const int scale = textScaleFromStored(stored);
    // Equality also covers a stored Automatic, so only a value that was really replaced is
    // reported below.
    if (static_cast<DWORD>(scale) == stored)
        return scale;
    CString choices;
    for (const TextScaleChoice& choice : textScaleChoices())
        choices += CString(choices.IsEmpty() ? "" : ", ") + IntToString(choice.value);
    CString line;
    line.Format("Settings: %s = %u is none of %s; %d is used", kTextScaleKey, stored,
                choices.c_str(), scale);
    SettingRanges::reportOnce(kTextScaleKey, line);
    return scale;
}

// The indexes are not checked: group must be 0 to 2 and edge 0 to 3, or the name tables are read
// past their end.
CString CConfigDisplay::color3dKey(int group, int edge) {
    return CString("Color3d") + kGroupNames[group] + kEdgeNames[edge];
}

// No window is set yet, so the showValues calls made while loading do nothing here.
CConfigDisplay::CConfigDisplay(PlayerCallbacks* callbacks) : m_callbacks(callbacks) {
    loadSkin();
}

void CConfigDisplay::showValues() {
    if (m_window)
        m_window->valuesToControls();
}

CString CConfigDisplay::dataFolder() const {
    // The callback's answer takes precedence over the stored setting and is returned as it comes,
    // even when it is empty.
    if (m_callbacks && m_callbacks->getDbLocation) {
        CString folder;
        m_callbacks->getDbLocation(&folder);
        return folder;
    }
    return DataFolder::inUse(Settings::text(settings::kDbLocation, settings::kDbLocationDefault));
}

void CConfigDisplay::setDefaults() {
    m_colorBgPanel = RGB(0, 0, 0);
    m_colorBgNormal = RGB(0, 0, 0);
    m_colorBgHigh = RGB(0, 0, 0);
    m_colorBgSel = RGB(0, 0, 255);
    m_colorFgPanel = RGB(255, 255, 255);
    m_colorFgNormal = RGB(255, 255, 255);
    m_colorFgHigh = RGB(255, 255, 0);
    m_colorFgSel = RGB(255, 255, 0);
    m_colorFgColHdr = RGB(255, 255, 255);
    m_colorBgColHdr = RGB(0, 0, 0);
    for (int group = 0; group < kGroups; ++group) {
        // The three groups get the same four edge colours. The table is laid out group by group:
        // group Data (1) with edge OutUL (2) lands at 1 * 4 + 2 = 6.
        for (int edge = 0; edge < kEdges; ++edge)
            m_color3d[color3dIndex(group, edge)] = kDefaultEdges[edge];
    }
    m_3dDataWindows = m_3dColHdrs = m_3dStatus = 0;
    m_borderWidth = m_borderHorz = m_borderVert = 5;
    m_skinName = settings::kSkinNameDefault;
    FontStringToLogFont(kDefaultFont, m_logFontTitles);
    FontStringToLogFont(kDefaultFont, m_logFontPanel);
    FontStringToLogFont(kDefaultFont, m_logFontColHdr);
    // The pointers lead to the object's own LOGFONTs. A skin change overwrites those in place, so
    // a pointer handed out earlier sees the new font.
    m_fontTitles = &m_logFontTitles;
    m_fontPanel = &m_logFontPanel;
    m_fontColHdr = &m_logFontColHdr;
    m_sampleLogFontTitles = m_logFontTitles;
    m_sampleLogFontPanel = m_logFontPanel;
    m_sampleLogFontColHdr = m_logFontColHdr;
    showValues();
}

void CConfigDisplay::loadSkin() {
    // This comes first because it also resets the skin name, and because ReadReg falls back on the
    // present colours and border widths for keys the definition lacks.
    setDefaults();
    m_skinCopyFailures.Empty();
    const CString defaultSkinsDir = dataFolder() + "/skins";
    // Missing, the skins folder is the data folder's own (the data folder chooser reads it with
    // an empty default instead).
    const CString skinsDir = Settings::text(settings::kSkinsDir, defaultSkinsDir);
    // A stored but empty value counts as missing too. The comparison below is one of text, so the
    // same folder spelt differently is taken as the user's own choice.
    m_skinsDir = skinsDir.IsEmpty() ? defaultSkinsDir : skinsDir;
    // A skins folder of the user's own choice is left as it is.
    if (m_skinsDir == defaultSkinsDir) {
        const CString resources = platform::resourceDir();
        if (!resources.IsEmpty())
            ShippedSkins::copyMissing(resources + "/skins", m_skinsDir, &m_skinCopyFailures);
    }
    // The second copy of the name, and likewise of the text size, lets OnOK tell whether the page
    // has changed it since.
    m_skinName = m_skinNameRead = Settings::text(settings::kSkinName, settings::kSkinNameDefault);
    m_textScale = m_textScaleRead =
        readTextScale(Settings::number(kTextScaleKey, static_cast<DWORD>(kTextScaleAutomatic)));
    // Without a SkinDef.jvsd the defaults stay in force and m_skinDef is not read again.
    if (!skinFile("SkinDef.jvsd", TRUE).IsEmpty()) {
        readDefinition(true);
        ReadReg(m_skinDef);
    }
    // Taken after ReadReg, so that only edits made from now on count as changes in
    // saveChangedSkinValues.
    rememberValues();
    showValues();
}

// Only m_skinDef changes here. The display values follow when the caller passes it to ReadReg.
void CConfigDisplay::readDefinition(bool withCustom) {
    SkinDefinition::read(skinFolder(), m_skinDef, withCustom);
}

CString CConfigDisplay::skinFolder() const {
    return m_skinsDir + "/" + m_skinName;
}

void CConfigDisplay::ReadReg(RegistryKey& store) {
    ScopeTrace trace("CCD::ReadReg");
    // A missing key leaves the colour at its present value.
    for (const ColourValue& colour : kColours)
        this->*colour.member = store.readDWORD(colour.key, this->*colour.member);
    for (int group = 0; group < kGroups; ++group) {
        // A missing edge key gives 0, not the present value as for the colours above, so the edge
        // defaults last only while no definition is read.
        for (int edge = 0; edge < kEdges; ++edge)
            m_color3d[color3dIndex(group, edge)] = store.readDWORD(color3dKey(group, edge), 0);
    }
    m_3dDataWindows = static_cast<int>(store.readDWORD("3dDataWindows", 0));
    m_3dColHdrs = static_cast<int>(store.readDWORD("3dColHdrs", 0));
    m_3dStatus = static_cast<int>(store.readDWORD("3dStatus", 0));
    m_borderWidth = static_cast<int>(store.readDWORD("BorderWidth", m_borderWidth));
    m_borderHorz = static_cast<int>(store.readDWORD("BorderHorz", m_borderHorz));
    m_borderVert = static_cast<int>(store.readDWORD("BorderVert", m_borderVert));
    const struct {
        const char* key;
        LOGFONT* font;
    } fonts[] = {{"FontTitles", &m_logFontTitles},
                 {"FontPanel", &m_logFontPanel},
                 {"FontColHdr", &m_logFontColHdr}};
    for (const auto& [key, font] : fonts) {
        const CString text = store.readCString(key, "");
        // In the form of kDefaultFont the numbers and their spaces take 69 characters (5 * 9 + 8 *
        // 3), so a longer text has at least one character of a font name. Any other text leaves
        // the font unchanged.
        if (IsValidFontString(text) && text.GetLength() > 69)
            FontStringToLogFont(text, *font);
    }
    showValues();
}

// The order must be the same on each call, since saveChangedSkinValues compares two of these lists
// position by position.
CConfigDisplay::ValueTexts CConfigDisplay::valueTexts() const {
    ValueTexts texts;
    for (const ColourValue& colour : kColours)
        texts.emplace_back(colour.key, RgbToString(this->*colour.member));
    for (int group = 0; group < kGroups; ++group) {
        for (int edge = 0; edge < kEdges; ++edge) {
            texts.emplace_back(color3dKey(group, edge),
                               RgbToString(m_color3d[color3dIndex(group, edge)]));
        }
    }
    texts.emplace_back("3dDataWindows", numberText(m_3dDataWindows));
    texts.emplace_back("3dColHdrs", numberText(m_3dColHdrs));
    texts.emplace_back("3dStatus", numberText(m_3dStatus));
    texts.emplace_back("BorderWidth", numberText(m_borderWidth));
    texts.emplace_back("BorderHorz", numberText(m_borderHorz));
    texts.emplace_back("BorderVert", numberText(m_borderVert));
    texts.emplace_back("FontTitles", LogFontToFontString(m_logFontTitles));
    texts.emplace_back("FontPanel", LogFontToFontString(m_logFontPanel));
    texts.emplace_back("FontColHdr", LogFontToFontString(m_logFontColHdr));
    return texts;
}

void CConfigDisplay::StoreREg(RegistryKey& store) {
    ScopeTrace trace("CCD::StoreREg");
    // What the user has typed reaches the members only through this call, so it must precede
    // valueTexts.
    if (m_window)
        m_window->controlsToValues();
    for (const auto& [key, text] : valueTexts()) putChecked(store, key, text);
}

// With mustExist FALSE the path is returned untested, which is how a custom file that does not
// exist yet gets its name for writing.
CString CConfigDisplay::skinFile(const CString& file, BOOL mustExist) const {
    const CString path = m_skinsDir + "/" + m_skinName + "/" + file;
    return !mustExist || FileUtil::Exists(path) ? path : CString();
}

CString CConfigDisplay::skinFileIn(const CString& skin, const CString& file) const {
    const CString path = m_skinsDir + "/" + skin + "/" + file;
    return FileUtil::Exists(path) ? path : CString();
}

void CConfigDisplay::fillRequiredKeys() {
    // The map serves as a set: only its keys are used, and the "1" has no meaning.
    for (const CString& key : SkinRules::requiredKeys()) m_requiredKeys.SetAt(key, "1");
}

int CConfigDisplay::checkSkinValues(KVMap& store, CString& report) {
    int result = 1;
    CString key;
    CString value;
    for (POSITION pos = store.first(); pos;) {
        store.next(pos, key, value);
        // Crossed off before the value is judged, so a key with a bad value is reported as a
        // problem and not a second time as missing.
        m_requiredKeys.RemoveKey(key);
        const CString line = SkinRules::checkValue(key, value);
        if (!line.IsEmpty()) {
            report += line;
            result = 0;
        }
    }
    return result;
}

int CConfigDisplay::checkSkin(const CString& skin, BOOL showReport) {
    return checkSkinFiles(skin, showReport, true);
}

// Collects everything wrong in one report instead of stopping at the first fault: files first,
// then the values of the definition and the custom file, then keys found in neither. An empty
// report is what makes the skin pass.
int CConfigDisplay::checkSkinFiles(const CString& skin, BOOL showReport, bool withCustom) {
    CString missing;
    for (const CString& file : SkinRules::requiredFiles()) {
        const CString path = skinFileIn(skin, file);
        CString reason;
        // A bitmap that no loader could read is as good as missing.
        bool usable = !path.IsEmpty();
        if (usable && String::endsWith(file, ".bmp") && !BmpFile::isReadable(path, reason)) {
            logger.write(path + ":", reason);
            usable = false;
        }
        // The line break goes in front of each name but the first, so the list neither starts nor
        // ends with one.
        if (!usable)
            missing += missing.IsEmpty() ? file : "\r\n" + file;
    }
    CString report;
    if (!missing.IsEmpty())
        report = "The following bitmaps are missing from the\r\n" + skin + " skin.\r\n" + missing +
                 "\r\n";

    // An earlier check leaves its missing keys behind in this shared map, so it is emptied and
    // refilled before any pair is looked at.
    m_requiredKeys.RemoveAll();
    fillRequiredKeys();

    const CString definitionPath = skinFileIn(skin, "SkinDef.jvsd");
    KVMap definition;
    // A missing definition gives no pairs and hence no bad values. It shows up in the report
    // through the required keys that stay unmatched.
    readPairs(definitionPath, definition);
    CString errors;
    if (checkSkinValues(definition, errors) != 1) {
        report += "Problems with " + definitionPath + "\r\n" + errors +
                  "Either reinstall Jukovant or fix the skin.";
    }
    // The custom file's pairs cross off required keys as well, so a key that only this file holds
    // counts as present.
    if (withCustom) {
        const CString customPath = skinFileIn(skin, "SkinDefCustom.jvsd");
        KVMap custom;
        readPairs(customPath, custom);
        CString customErrors;
        if (checkSkinValues(custom, customErrors) != 1) {
            report += "Problems with " + customPath + "\r\n" +
                      "Go into Settings/Display and click Ok.\r\n" + customErrors;
        }
    }

    CStringList absent;
    CString key;
    CString value;
    for (POSITION pos = m_requiredKeys.GetStartPosition(); pos;) {
        m_requiredKeys.GetNextAssoc(pos, key, value);
        absent.AddTail(key);
    }
    if (!absent.IsEmpty()) {
        // The map yields its keys in no useful order; sorting keeps the report the same from one
        // run to the next.
        String::sortList(absent);
        report += "Missing " + skin + " SkinDef parameters:\r\n";
        for (POSITION pos = absent.GetHeadPosition(); pos;) report += absent.GetNext(pos) + "\r\n";
    }

    if (report.IsEmpty())
        return 1;
    logger.write(report);
    if (showReport)
        AppMessageBox("Bad skin", report, FALSE, FALSE, 0);
    return 0;
}

void CConfigDisplay::getSkins(CStringList& skins) {
    ScopeTrace trace("CCD::getSkins");
    readSkins(skins);
}

void CConfigDisplay::readSkins(CStringList& skins) {
    ScopeTrace trace("CCD::readSkins");
    skins.RemoveAll();
    CFileFind finder;
    BOOL more = finder.FindFile(m_skinsDir + "/*");
    while (more) {
        // FindNextFile steps to the entry and tells whether another follows, so the last entry is
        // still handled after it has returned FALSE.
        more = finder.FindNextFile();
        const CString name = finder.GetFileName();
        if (finder.IsDots() || name == "Jukovant")
            continue;
        // No box is shown for a failing skin, but its report still goes to the log.
        if (checkSkin(name, FALSE))
            skins.AddTail(name);
    }
}

void CConfigDisplay::readSkins() {
    showValues();
}

int CConfigDisplay::setSkin(const CString& skin) {
    if (!checkSkin(skin, TRUE))
        return 0;
    // Set before readDefinition, which finds the folder through this name, and after the check, so
    // that a refused skin leaves the current one in place.
    m_skinName = skin;
    readDefinition(true);
    ReadReg(m_skinDef);
    rememberValues();
    // If the write fails, m_skinNameRead keeps the old name and the next OnOK tries again.
    if (Settings::setText(settings::kSkinName, m_skinName))
        m_skinNameRead = m_skinName;
    return 1;
}

int CConfigDisplay::checkCurrentSkin() {
    return checkSkin(m_skinName, TRUE);
}

// rescueSkin renames a file in the skins folder, so it is tried only when no skin passes as it
// stands. setSkin then repeats the full check on the choice.
int CConfigDisplay::useFallbackSkin() {
    CStringList skins;
    readSkins(skins);
    CString choice;
    if (String::CStringListContains(skins, "JVClassic"))
        choice = "JVClassic";
    else if (!skins.IsEmpty())
        choice = skins.GetHead();
    else
        choice = rescueSkin();
    if (choice.IsEmpty())
        return 0;
    return setSkin(choice);
}

// Relies on the caller having found that no skin passes the full check. A skin that passes without
// its custom file is then known to be spoilt by that file alone.
CString CConfigDisplay::rescueSkin() {
    CStringList candidates;
    // Tried ahead of the others, and left out of the loop below so that it is not listed twice.
    candidates.AddTail("JVClassic");
    CFileFind finder;
    BOOL more = finder.FindFile(m_skinsDir + "/*");
    while (more) {
        more = finder.FindNextFile();
        const CString name = finder.GetFileName();
        if (!finder.IsDots() && finder.IsDirectory() && name != "Jukovant" && name != "JVClassic")
            candidates.AddTail(name);
    }
    for (POSITION pos = candidates.GetHeadPosition(); pos;) {
        const CString skin = candidates.GetNext(pos);
        const CString custom = skinFileIn(skin, "SkinDefCustom.jvsd");
        // Without a custom file there is nothing to set aside, and the skin's fault lies in its
        // own files.
        if (custom.IsEmpty() || !checkSkinFiles(skin, FALSE, false))
            continue;
        const CString aside = custom + ".bad";
        // Move gives 0 on success. When it fails the skin would still be refused, so the next
        // candidate is tried.
        if (FileUtil::Move(custom, aside) != 0) {
            logger.write("Cannot set aside", custom);
            continue;
        }
        AppMessageBox("Bad skin",
                      "The settings saved in\r\n" + custom + "\r\nkept the " + skin +
                          " skin from being used. They were set aside as\r\n" + aside +
                          "\r\nand the skin's own settings are used.",
                      TRUE, FALSE, 0);
        return skin;
    }
    return CString();
}

void CConfigDisplay::saveSkinValues() {
    const CString path = skinFile("SkinDefCustom.jvsd", FALSE);
    RegistryKey store(path);
    // Reading the present file first keeps the pairs that StoreREg does not replace.
    store.readFile();
    StoreREg(store);
    if (store.writeFile())
        rememberValues();
}

void CConfigDisplay::saveChangedSkinValues() {
    if (m_window)
        m_window->controlsToValues();
    const ValueTexts now = valueTexts();
    ValueTexts changed;
    for (size_t i = 0; i < now.size(); ++i) {
        // An entry is a key with its text, for example BorderWidth with "7" against "5". With an
        // empty snapshot the index test makes every value count as changed.
        if (i >= m_valuesRead.size() || now[i] != m_valuesRead[i])
            changed.push_back(now[i]);
    }
    // With nothing changed the custom file is neither touched nor created.
    if (changed.empty())
        return;
    RegistryKey store(skinFile("SkinDefCustom.jvsd", FALSE));
    store.readFile();
    for (const auto& [key, text] : changed) putChecked(store, key, text);
    // After a failed write the snapshot stays as it was, so the same changes are found and tried
    // again at the next save.
    if (store.writeFile())
        m_valuesRead = now;
}

void CConfigDisplay::restoreSkinValues() {
    // m_valuesRead is left alone on purpose of the comparison: restored values that differ from it
    // count as changes, and the next OnOK writes them.
    readDefinition(false);
    ReadReg(m_skinDef);
}

void CConfigDisplay::getSettings(KVMap& settings) {
    settings.set(settings::kSkinsDir, m_skinsDir);
    settings.set("Skin", m_skinName);
}

void CConfigDisplay::setChanged(int flag) {
    m_modified = flag ? TRUE : FALSE;
    m_skinValuesChanged = flag;
}

void CConfigDisplay::OnOK() {
    if (m_window)
        m_window->controlsToValues();
    // Worked out before the writes, since a successful one makes both values equal and the redraw
    // below would be missed.
    const bool scaleChanged = m_textScale != m_textScaleRead;
    {
        SettingsAlert::Batch batch;
        if (m_skinName != m_skinNameRead && Settings::setText(settings::kSkinName, m_skinName))
            m_skinNameRead = m_skinName;
        if (scaleChanged && Settings::setNumber(kTextScaleKey, static_cast<DWORD>(m_textScale)))
            m_textScaleRead = m_textScale;
        // Must come before loadSkin, which reads the name and the values back from the store and
        // the files and would drop edits not yet written.
        saveChangedSkinValues();
    }
    if (m_skinValuesChanged) {
        loadSkin();
        readSkins();
    }
    // The main window draws the skin again, at the text size now in force.
    if ((m_skinValuesChanged || scaleChanged) && m_callbacks && m_callbacks->redraw)
        m_callbacks->redraw();
    setChanged(0);
    showValues();
}

void CConfigDisplay::OnRestore() {
    const int answer = AppMessageBox(
        "Caution",
        "Choosing \"Ok\" will restore the skin default\r\ncolor/bold/size/font settings. If you "
        "then\r\nclick Apply or Ok you will lose any custom\r\nsettings you have made.\r\nClick "
        "Ok to proceed or Cancel.",
        FALSE, TRUE, 0);
    if (answer != 1)
        return;
    restoreSkinValues();
    // Marks the values as changed, so that the next OnOK reloads the skin and redraws the main
    // window.
    setChanged(1);
    showValues();
}
