// The range of every number the settings store keeps, and the one check a read of such a number
// passes. RegistryKey puts each registry-mode read of a listed name through it: a value outside
// its range, a text that is not one finite number, or a value stored with another type reads as
// the caller's default. The first refusal of a name in a run is logged as
//   Settings: <Name> = <value> is out of range (<lowest>..<highest>); <default> is used
// with a value kept as text shown in quotes. A name that is not listed reads as stored.
//
// The user-interface code only meets checked values; a rule over several values at once (the
// column shares that must leave the songs room) is its reader's, which reports through
// reportOnce so that every such line is written once a run. Any thread.
#pragma once

#include <optional>
#include <span>

#include "platform/CString.h"
#include "platform/WinTypes.h"

class SettingRanges {
public:
    enum class Kind {
        Unsigned,  // a DWORD as the number it holds
        Signed,    // a DWORD holding a negative number as its two's complement
        Text,      // a decimal number kept as text, such as "0.250000"
    };
    struct Range {
        const char* name;
        Kind kind;
        double lowest;
        double highest;
    };

    static std::span<const Range> all();
    // The range of name (compared as the store compares names, ignoring case); null when the
    // name keeps no number.
    static const Range* find(const char* name);

    // What a read of name gives for the DWORD stored.
    static DWORD checked(const char* name, DWORD stored, DWORD defaultValue);
    // What a read of name gives for the text stored.
    static CString checked(const char* name, const CString& stored, const CString& defaultValue);
    // A value stored under a listed name that a read could not take (a text where a DWORD
    // belongs, or the reverse, or a text longer than the reader takes): shown is the stored
    // value as the log shows it. Logged like a value out of range.
    static void refuseUnread(const char* name, const CString& shown, const CString& defaultShown);

    // The number a whole text stands for: one finite decimal number, blanks around it allowed;
    // none for anything else ("", "abc", "1x", "nan", "inf", "1e999").
    static std::optional<double> number(const CString& text);
    // A stored value as a log line shows it: a text in quotes, cut at 40 characters, with
    // control characters as '?'; a DWORD of a signed number's name as a negative number.
    static CString quoted(const CString& text);
    static CString shown(const char* name, DWORD value);

    // Writes line to the main log the first time key is reported in the run. While the log is
    // not open yet the line cannot be written, and the next report of key tries again.
    static void reportOnce(const CString& key, const CString& line);
    // Forgets the keys reported, so that a test starts a run of its own.
    static void forgetReports();
};
