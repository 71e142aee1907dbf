#include "config/JVConfig.h"

#include "util/KVMap.h"
#include "util/Logger.h"
#include "util/Settings.h"
#include "util/SettingsNames.h"

JVConfig::JVConfig(const CString& caption, UINT /*firstPage*/) : m_caption(caption) {}

JVConfig::~JVConfig() = default;

void JVConfig::addPages() {
    m_filesPage = std::make_unique<CConfigFiles>(m_callbacks);
    m_displayPage = std::make_unique<CConfigDisplay>(m_callbacks);
}

BOOL JVConfig::restoreWindowPos(POINT& where) {
    DWORD x = 0;
    DWORD y = 0;
    readDword(settings::kSettingsDlgX, &x, settings::kSettingsDlgXDefault);
    readDword(settings::kSettingsDlgY, &y, settings::kSettingsDlgYDefault);
    if (x == 0 || y == 0)
        return FALSE;
    // Negative coordinates are stored as their two's complement.
    where.x = static_cast<LONG>(x);
    where.y = static_cast<LONG>(y);
    return TRUE;
}

void JVConfig::SaveWindowPos(const RECT& windowRect) {
    ScopeTrace trace("SaveWindowPos");
    writeDword(settings::kSettingsDlgX, static_cast<DWORD>(windowRect.left));
    writeDword(settings::kSettingsDlgY, static_cast<DWORD>(windowRect.top));
}

bool JVConfig::getFolders(CStringArray& folders, CStringArray& excludes,
                          const CString& dbLocation) {
    return m_filesPage->getFolders(folders, excludes, dbLocation);
}

void JVConfig::addFolders(const CStringArray& folders) {
    m_filesPage->addFolders(folders);
}

void JVConfig::addExcludes(const CStringArray& paths) {
    m_filesPage->addExcludes(paths);
}

void JVConfig::removeFolder(const CStringArray& folders) {
    m_filesPage->removeFolders(folders);
}

void JVConfig::getSettings(KVMap& settings) {
    if (m_filesPage)
        m_filesPage->getSettings(settings);
    if (m_displayPage)
        m_displayPage->getSettings(settings);
    if (m_remoteSettings)
        m_remoteSettings(settings);
}

void JVConfig::logSettings() {
    KVMap settings;
    getSettings(settings);
    logger.writeStrings("Settings:");
    CString key;
    CString value;
    for (POSITION pos = settings.first(); pos;) {
        settings.next(pos, key, value);
        logger.write(" " + key, value);
    }
}

void JVConfig::readDword(const CString& name, DWORD* out, DWORD defaultValue) {
    const DWORD value = Settings::number(name, defaultValue);
    if (out)
        *out = value;
}

void JVConfig::writeDword(const CString& name, DWORD value) {
    Settings().updateNumber(name, value);
}

void JVConfig::readString(const CString& name, CString& out, const CString& defaultValue) {
    out = Settings::text(name, defaultValue);
}

void JVConfig::writeString(const CString& name, const CString& value) {
    Settings().updateText(name, value);
}
