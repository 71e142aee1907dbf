// Calendar time in whole seconds, shown in local time like the MFC time class.
#pragma once

#include <ctime>

#include "platform/CString.h"

class CTime {
public:
    CTime() = default;
    CTime(time_t t) : t_(t) {}  // NOLINT: implicit like the MFC class
    // Local date and time; an impossible date gives the time 0.
    CTime(int year, int month, int day, int hour, int minute, int second);

    static CTime GetCurrentTime();

    time_t GetTime() const { return t_; }
    int GetYear() const { return local().tm_year + 1900; }
    int GetMonth() const { return local().tm_mon + 1; }
    int GetDay() const { return local().tm_mday; }
    int GetHour() const { return local().tm_hour; }
    int GetMinute() const { return local().tm_min; }
    int GetSecond() const { return local().tm_sec; }
    int GetDayOfWeek() const { return local().tm_wday + 1; }  // 1 = Sunday

    // strftime of the local time.
    CString Format(const char* format) const;

    bool operator==(const CTime& o) const { return t_ == o.t_; }
    bool operator!=(const CTime& o) const { return t_ != o.t_; }
    bool operator<(const CTime& o) const { return t_ < o.t_; }
    bool operator>(const CTime& o) const { return t_ > o.t_; }
    bool operator<=(const CTime& o) const { return t_ <= o.t_; }
    bool operator>=(const CTime& o) const { return t_ >= o.t_; }
    time_t operator-(const CTime& o) const { return t_ - o.t_; }

private:
    struct tm local() const;
    time_t t_ = 0;
};
