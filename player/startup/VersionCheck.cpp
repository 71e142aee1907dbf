#include "player/startup/VersionCheck.h"

#include <algorithm>
#include <cstdlib>

#include "platform/CStringArray.h"
#include "util/CSMTP.h"
#include "util/Logger.h"
#include "util/Settings.h"
#include "util/SettingsNames.h"
#include "util/String.h"

namespace {

constexpr const char* kProgramVersion = "2.0.2 2007-01-16 22:50:18";

}  // namespace

VersionCheck::VersionCheck(std::function<void(KVMap&)> settingsDump, const CString& hostPort)
    : settingsDump_(std::move(settingsDump)), hostPort_(hostPort) {}

CString VersionCheck::configuredHost() {
    return Settings::text(settings::kVersionCheckHost, settings::kVersionCheckHostDefault);
}

CString VersionCheck::noticeText(const CString& hostPort) {
    return CString("New version available at http://") + hostPort + "/";
}

BOOL VersionCheck::dueNow() {
    Settings key;
    const time_t current = now();
    const DWORD last = key.readNumber(settings::kDbRev, settings::kDbRevDefault);
    // Compared as 32-bit seconds, as they are stored; a last attempt in the future (the clock
    // was set back) waits until now is 30 days past it.
    const auto since = static_cast<int32_t>(static_cast<uint32_t>(current) - last);
    if (since < kPeriodSeconds)
        return FALSE;
    // Stored before the request goes out, so that a failed request also waits 30 days.
    key.writeNumber(settings::kDbRev, static_cast<DWORD>(current));
    return TRUE;
}

BOOL VersionCheck::query() {
    if (!hostSet() || !dueNow())
        return FALSE;
    return send();
}

BOOL VersionCheck::send() {
    checked = TRUE;
    CString body;
    CSMTP::appendQueryPair(body, "version", "?");
    CSMTP::appendQueryPair(body, "VERSION", programVersion());
    KVMap settings;
    if (settingsDump_)
        settingsDump_(settings);
    CSMTP::appendQueryPair(body, "RemoteType", settings.get("RemoteType"));
    CSMTP::appendQueryPair(body, "Skin", settings.get("Skin"));

    CSMTP client;
    client.setDefaultPort(defaultPort);
    client.setRequestTimeOut(timeOutMs);
    CStringArray header;
    CStringArray lines;
    if (!client.httpRequest(header, lines, hostPort_, "", kPath, body) || lines.GetSize() == 0)
        return FALSE;
    for (int i = 0; i < lines.GetSize(); ++i) CSMTP::parseQuery(*this, lines[i]);
    return TRUE;
}

CString VersionCheck::programVersion() {
    return kProgramVersion;
}

unsigned VersionCheck::versionNumber(const CString& text) {
    // A field that is negative counts as 0 and one beyond any real version is held at a
    // million, so that no reply wraps round into a "newer" number.
    auto part = [&](int n) {
        const long value = std::strtol(String::field(text, ".", n).c_str(), nullptr, 10);
        return static_cast<unsigned>(std::clamp(value, 0L, 1000000L));
    };
    return part(3) + 25 * part(2) + 2500 * part(1);
}

unsigned VersionCheck::ownVersion() const {
    return versionNumber(String::field(programVersion(), " ", 1));
}

unsigned VersionCheck::publishedVersion() {
    if (!checked)
        query();
    const CString published = get("license");
    return published.IsEmpty() ? 0 : versionNumber(published);
}

BOOL VersionCheck::isNewer() {
    query();
    return compare();
}

BOOL VersionCheck::compare() {
    const unsigned own = ownVersion();
    logger.write("tVer:" + CString(std::to_string(own)));
    const unsigned published = publishedVersion();
    logger.write("pVer:" + CString(std::to_string(published)));
    return own < published ? TRUE : FALSE;
}
