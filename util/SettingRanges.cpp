#include "util/SettingRanges.h"

#include <charconv>
#include <cmath>
#include <mutex>
#include <set>
#include <string>

#include "util/Logger.h"
#include "util/SettingsNames.h"

namespace {

using Kind = SettingRanges::Kind;

// X11 keeps window coordinates in 16 signed bits; a corner beyond them was never a window's.
constexpr double kLowestCoordinate = -32768;
constexpr double kHighestCoordinate = 32767;
// The largest dialog the store may ask for, in pixels: well past an 8K screen.
constexpr double kLargestDialog = 16384;
// The smallest column share a drag leaves (50 pixels of an 8K-wide library) is above the
// lowest. A share of 0.99 is in range alone; the main window's rule over the shares together
// keeps the songs column its room.
constexpr double kLowestShare = 0.005;
constexpr double kHighestShare = 0.99;

constexpr SettingRanges::Range kRanges[] = {
    {settings::kNumDirs, Kind::Unsigned, 0, 100},
    {settings::kMaximized, Kind::Unsigned, 0, 1},
    {settings::kFullScreen, Kind::Unsigned, 0, 1},
    {settings::kTopLeftX, Kind::Signed, kLowestCoordinate, kHighestCoordinate},
    {settings::kTopLeftY, Kind::Signed, kLowestCoordinate, kHighestCoordinate},
    {settings::kBottomRightX, Kind::Signed, kLowestCoordinate, kHighestCoordinate},
    {settings::kBottomRightY, Kind::Signed, kLowestCoordinate, kHighestCoordinate},
    {settings::kLibGenresWidth, Kind::Text, kLowestShare, kHighestShare},
    {settings::kLibArtistsWidth, Kind::Text, kLowestShare, kHighestShare},
    {settings::kLibAlbumsWidth, Kind::Text, kLowestShare, kHighestShare},
    {settings::kLoadPlaylistWidth, Kind::Unsigned, 1, kLargestDialog},
    {settings::kLoadPlaylistHeight, Kind::Unsigned, 1, kLargestDialog},
    // A drop left of the names list stores 0, which the layout widens to the list's minimum.
    {settings::kLoadPlaylistNamesWidthPct, Kind::Unsigned, 0, 100},
    {settings::kExpBools, Kind::Unsigned, 0, 0xFFFF},
    {settings::kDisableLayeredWindows, Kind::Unsigned, 0, 1},
    {settings::kTextScale, Kind::Unsigned, 0, 200},
    {settings::kVolume, Kind::Unsigned, 0, 100},
    {settings::kResumePlaying, Kind::Unsigned, 0, 1},
    {settings::kResumeRow, Kind::Unsigned, 0, 2147483647},
    {settings::kResumeMilliseconds, Kind::Unsigned, 0, settings::kResumeMillisecondsHighest},
    // Every 32-bit time is a time: only a value of another type is refused.
    {settings::kDbRev, Kind::Unsigned, 0, 4294967295.0},
    {settings::kRemoteReceiverType, Kind::Unsigned, 0, 5},
    {settings::kInterKeyDelay, Kind::Unsigned, 0, 999},
    {settings::kSettingsDlgX, Kind::Signed, kLowestCoordinate, kHighestCoordinate},
    {settings::kSettingsDlgY, Kind::Signed, kLowestCoordinate, kHighestCoordinate},
    {settings::kHideGenre, Kind::Unsigned, 0, 1},
    {settings::kAlbumSort, Kind::Unsigned, 0, 1},
    {settings::kReplayGain, Kind::Unsigned, 0, 1},
    {settings::kReplayGainMultiplier, Kind::Text, 0, 10},
    {settings::kDisplayComments, Kind::Unsigned, 0, 1},
    {settings::kRunAtStartup, Kind::Unsigned, 0, 1},
    {settings::kLogging, Kind::Unsigned, 0, 1},
};

std::mutex reportedLock;
std::set<std::string>& reported() {
    static std::set<std::string> keys;
    return keys;
}

CString numberText(double value, Kind kind) {
    CString text;
    if (kind == Kind::Text)
        text.Format("%g", value);
    else
        text.Format("%.0f", value);
    return text;
}

CString dwordText(DWORD value, Kind kind) {
    CString text;
    if (kind == Kind::Signed)
        text.Format("%d", static_cast<int32_t>(value));
    else
        text.Format("%u", value);
    return text;
}

double dwordValue(DWORD value, Kind kind) {
    return kind == Kind::Signed ? static_cast<double>(static_cast<int32_t>(value))
                                : static_cast<double>(value);
}

void refuse(const SettingRanges::Range& range, const CString& shown, const CString& defaultShown) {
    CString line;
    line.Format("Settings: %s = %s is out of range (%s..%s); %s is used", range.name, shown.c_str(),
                numberText(range.lowest, range.kind).c_str(),
                numberText(range.highest, range.kind).c_str(), defaultShown.c_str());
    SettingRanges::reportOnce(range.name, line);
}

}  // namespace

std::span<const SettingRanges::Range> SettingRanges::all() {
    return kRanges;
}

const SettingRanges::Range* SettingRanges::find(const char* name) {
    if (!name)
        return nullptr;
    const CString wanted(name);
    for (const Range& range : kRanges) {
        if (wanted.CompareNoCase(range.name) == 0)
            return &range;
    }
    return nullptr;
}

DWORD SettingRanges::checked(const char* name, DWORD stored, DWORD defaultValue) {
    const Range* range = find(name);
    if (!range || range->kind == Kind::Text)
        return stored;
    const double value = dwordValue(stored, range->kind);
    if (value >= range->lowest && value <= range->highest)
        return stored;
    refuse(*range, dwordText(stored, range->kind), dwordText(defaultValue, range->kind));
    return defaultValue;
}

CString SettingRanges::checked(const char* name, const CString& stored,
                               const CString& defaultValue) {
    const Range* range = find(name);
    if (!range || range->kind != Kind::Text)
        return stored;
    const std::optional<double> value = number(stored);
    if (value && *value >= range->lowest && *value <= range->highest)
        return stored;
    refuse(*range, quoted(stored), defaultValue);
    return defaultValue;
}

void SettingRanges::refuseUnread(const char* name, const CString& shown,
                                 const CString& defaultShown) {
    if (const Range* range = find(name))
        refuse(*range, shown, defaultShown);
}

std::optional<double> SettingRanges::number(const CString& text) {
    std::string_view digits(text.c_str());
    const auto blank = [](char c) { return c == ' ' || c == '\t'; };
    while (!digits.empty() && blank(digits.front())) digits.remove_prefix(1);
    while (!digits.empty() && blank(digits.back())) digits.remove_suffix(1);
    if (!digits.empty() && digits.front() == '+')
        digits.remove_prefix(1);
    // from_chars would also take "inf", "nan" and hexadecimal digits; a share is none of them.
    if (digits.empty() || digits.find_first_not_of("0123456789.eE-+") != std::string_view::npos)
        return std::nullopt;
    double value = 0;
    const auto [end, error] = std::from_chars(digits.data(), digits.data() + digits.size(), value);
    if (error != std::errc() || end != digits.data() + digits.size() || !std::isfinite(value))
        return std::nullopt;
    return value;
}

CString SettingRanges::quoted(const CString& text) {
    constexpr size_t kShown = 40;
    std::string shown = text.str().substr(0, kShown);
    for (char& c : shown) {
        if (static_cast<unsigned char>(c) < 0x20 || c == 0x7F)
            c = '?';
    }
    return CString("\"") + shown.c_str() + (text.str().size() > kShown ? "...\"" : "\"");
}

CString SettingRanges::shown(const char* name, DWORD value) {
    const Range* range = find(name);
    return dwordText(value, range ? range->kind : Kind::Unsigned);
}

void SettingRanges::reportOnce(const CString& key, const CString& line) {
    std::lock_guard lock(reportedLock);
    if (!logger.isOpen || reported().count(key.str()) != 0)
        return;
    reported().insert(key.str());
    logger.write(line);
}

void SettingRanges::forgetReports() {
    std::lock_guard lock(reportedLock);
    reported().clear();
}
