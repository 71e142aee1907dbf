#include "platform/CTime.h"

CTime::CTime(int year, int month, int day, int hour, int minute, int second) {
    struct tm parts {};
    parts.tm_year = year - 1900;
    parts.tm_mon = month - 1;
    parts.tm_mday = day;
    parts.tm_hour = hour;
    parts.tm_min = minute;
    parts.tm_sec = second;
    parts.tm_isdst = -1;
    const time_t t = mktime(&parts);
    t_ = t == static_cast<time_t>(-1) ? 0 : t;
}

CTime CTime::GetCurrentTime() {
    return CTime(time(nullptr));
}

struct tm CTime::local() const {
    struct tm parts {};
    localtime_r(&t_, &parts);
    return parts;
}

CString CTime::Format(const char* format) const {
    const struct tm parts = local();
    char buffer[512];
    const size_t n = strftime(buffer, sizeof buffer, format, &parts);
    return CString(buffer, static_cast<int>(n));
}
