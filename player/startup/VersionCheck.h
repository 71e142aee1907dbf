// Whether a newer release of the program has been published: at most once in 30 days one
// HTTP/1.0 POST to the version-check host, whose reply's key=value pairs this map holds; the
// "license" pair is the published version. No host is set by default, and then no request
// ever leaves the machine. Nothing is shown and nothing is retried: the caller puts a notice
// in its status line when isNewer() says so.
//
// The due test reads and writes the settings store and belongs on the user-interface thread;
// the request may run on any one thread (AsyncVersionCheck runs it off the user-interface
// thread). Failures of the request are logged by the web client.
#pragma once

#include <ctime>
#include <functional>

#include "platform/CString.h"
#include "platform/WinTypes.h"
#include "util/KVMap.h"

class VersionCheck : public KVMap {
public:
    static constexpr const char* kPath = "/dl/current_rev.php";
    static constexpr int32_t kPeriodSeconds = 2592000;

    // settingsDump fills a map with the settings dump ("RemoteType", "Skin", ...); hostPort
    // is "host" or "host:port", empty for no check at all.
    VersionCheck(std::function<void(KVMap&)> settingsDump, const CString& hostPort);

    // The configured host ("VersionCheckHost" under the settings key), "" when none.
    static CString configuredHost();
    // The text "New version available at " and the host's address.
    static CString noticeText(const CString& hostPort);

    bool hostSet() const { return !hostPort_.IsEmpty(); }
    // TRUE, after storing now as "DbRev", when 30 days have passed since the last attempt.
    BOOL dueNow();
    // When a host is set and the check is due: sends the request and fills the map; TRUE when
    // a reply body with at least one line was read.
    BOOL query();
    // Sends the request without the due test (its caller made it) and fills the map.
    BOOL send();

    static CString programVersion();
    // third + 25 * second + 2500 * first of a dotted text; a missing or non-numeric field is 0.
    static unsigned versionNumber(const CString& text);
    unsigned ownVersion() const;
    // The "license" value's number (querying first when nothing was attempted yet), 0 without.
    unsigned publishedVersion();
    // query(), then logs "tVer:" and "pVer:" and compares the two numbers.
    BOOL isNewer();
    // The comparison alone, after send().
    BOOL compare();

    // The request was attempted in this run.
    BOOL checked = FALSE;
    // Seams for tests: the clock, the client's port for a host without one and its time-outs.
    std::function<time_t()> now = [] { return std::time(nullptr); };
    UINT defaultPort = 80;
    UINT timeOutMs = 5000;

private:
    std::function<void(KVMap&)> settingsDump_;
    CString hostPort_;
};
