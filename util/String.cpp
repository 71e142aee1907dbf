#include "util/String.h"

#include <algorithm>
#include <cstdio>
#include <cstring>
#include <mutex>

#include "platform/AtomicFile.h"
#include "platform/CArchive.h"
#include "platform/PlatformLog.h"
#include "platform/HexDigit.h"
#include "util/KVMap.h"
#include "util/NumberText.h"
#include "util/SortableStringArray.h"

namespace {

bool startsAt(const CString& s, int pos, const CString& part) {
    return pos >= 0 && pos + part.GetLength() <= s.GetLength() &&
           std::memcmp(s.c_str() + pos, part.c_str(), static_cast<size_t>(part.GetLength())) == 0;
}

// First occurrence of part at positions from..last inclusive, -1 when there is none.
int findBetween(const CString& s, const CString& part, int from, int last) {
    for (int pos = from; pos <= last; ++pos) {
        if (startsAt(s, pos, part))
            return pos;
    }
    return -1;
}

bool isAsciiLetter(char c) {
    return (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z');
}
bool isAsciiDigit(char c) {
    return c >= '0' && c <= '9';
}

int hexDigit(char c) {
    return hexDigitValue(c) < 0 ? 0 : hexDigitValue(c);
}

int byteOrder(const CString* a, const CString* b) {
    return jv_strcmp(*a, *b);
}
int noCaseOrder(const CString* a, const CString* b) {
    return jv_stricmp(*a, *b);
}

void sortWith(SortableStringArray& scratch, SortableStringArray::Compare compare) {
    scratch.compare = compare;
    scratch.quickSort(0, scratch.GetSize() - 1);
}

void sortArrayWith(CStringArray& array, SortableStringArray::Compare compare) {
    if (array.GetSize() < 2)
        return;
    SortableStringArray scratch;
    scratch.Reserve(array.GetSize());
    for (int i = 0; i < array.GetSize(); ++i) scratch.Add(array[i]);
    sortWith(scratch, compare);
    array.RemoveAll();
    for (int i = 0; i < scratch.GetSize(); ++i) array.Add(scratch[i]);
}

}  // namespace

CString String::toLower(const CString& s) {
    CString copy = s;
    return copy.MakeLower();
}

CString String::toUpper(const CString& s) {
    CString copy = s;
    return copy.MakeUpper();
}

CString String::field(const CString& source, const CString& delimiter, int n) {
    CString result;
    if (source.IsEmpty() || delimiter.IsEmpty() || n < 1)
        return result;
    int seen = 0;
    for (int pos = 0; pos < source.GetLength();) {
        if (startsAt(source, pos, delimiter)) {
            ++seen;
            pos += delimiter.GetLength();
            continue;
        }
        if (seen == n - 1) {
            result += source[pos];
        } else if (seen > n - 1) {
            break;
        }
        ++pos;
    }
    return result;
}

int String::fieldCount(const CString& source, const CString& delimiter) {
    if (source.IsEmpty() || delimiter.IsEmpty())
        return 0;
    int count = 1;
    for (int pos = 0; (pos = source.Find(delimiter, pos)) >= 0; pos += delimiter.GetLength()) {
        ++count;
    }
    return count;
}

CString String::Extract(const CString& source, const CString& startMarker,
                        const CString& endMarker) {
    if (source.IsEmpty())
        return CString();
    const int length = source.GetLength();
    int start = 0;
    if (!startMarker.IsEmpty()) {
        const int last = length - startMarker.GetLength() - endMarker.GetLength();
        const int at = findBetween(source, startMarker, 0, last);
        start = at < 0 ? 0 : at + startMarker.GetLength();
    }
    if (endMarker.IsEmpty())
        return source.Mid(start);
    const int end = findBetween(source, endMarker, start, length - endMarker.GetLength());
    return end < 0 ? CString() : source.Mid(start, end - start);
}

CString String::SubString(const CString& source, int start, int length) {
    if (start < 0)
        start = 0;
    if (source.IsEmpty() || start >= source.GetLength())
        return CString();
    if (length <= 0 || start + length > source.GetLength())
        return source.Mid(start);
    return source.Mid(start, length);
}

CString String::Replace(const CString& source, const CString& replacement, const CString& target,
                        const int& count) {
    if (target.IsEmpty())
        return source;
    CString result;
    int done = 0;
    for (int pos = 0; pos < source.GetLength();) {
        if ((count == 0 || done < count) && startsAt(source, pos, target)) {
            result += replacement;
            pos += target.GetLength();
            ++done;
        } else {
            result += source[pos++];
        }
    }
    return result;
}

int String::lastIndexOf(const CString& s, char ch) {
    return s.ReverseFind(ch);
}

CString String::removeBlanks(const CString& s) {
    const int all = 0;
    return Replace(Replace(s, "", " ", all), "", "\t", all);
}

void String::TrimLR(CString& s, const CString& chars) {
    if (chars.IsEmpty()) {
        s.Trim();
    } else {
        s.Trim(chars.c_str());
    }
}

BOOL String::equalUpToMin(const CString& a, const CString& b, BOOL ignoreCase) {
    const size_t n = static_cast<size_t>(std::min(a.GetLength(), b.GetLength()));
    const int diff = ignoreCase ? jv_strnicmp(a, b, n) : std::memcmp(a.c_str(), b.c_str(), n);
    return diff == 0 ? TRUE : FALSE;
}

CString String::hexEncode(const CString& s) {
    CString out;
    for (int i = 0; i < s.GetLength(); ++i) {
        const auto b = static_cast<unsigned char>(s[i]);
        out += hexDigitChar(b >> 4);
        out += hexDigitChar(b);
    }
    return out;
}

CString String::hexDecode(const CString& s) {
    // A character that is not a hex digit counts as 0.
    CString out;
    for (int i = 0; i < s.GetLength(); i += 2) {
        int value = hexDigit(s[i]);
        if (i + 1 < s.GetLength())
            value = value * 16 + hexDigit(s[i + 1]);
        out += static_cast<char>(value);
    }
    return out;
}

BOOL String::ContainsValidDomainNameChars(const CString& s) {
    for (int i = 0; i < s.GetLength(); ++i) {
        const char c = s[i];
        if (!isAsciiLetter(c) && !isAsciiDigit(c) && c != '-' && c != '.')
            return FALSE;
    }
    return TRUE;
}

BOOL String::ContainsValidEmailAddrChars(const CString& s) {
    for (int i = 0; i < s.GetLength(); ++i) {
        const char c = s[i];
        if (!isAsciiLetter(c) && !isAsciiDigit(c) && !std::strchr("%-._@", c))
            return FALSE;
    }
    return TRUE;
}

BOOL String::IsRoughlyValidEmailAddr(const CString& s) {
    if (!ContainsValidEmailAddrChars(s) || fieldCount(s, "@") != 2)
        return FALSE;
    const CString local = Extract(s, "", "@");
    const CString domain = Extract(s, "@", "");
    return !local.IsEmpty() && !domain.IsEmpty() && ContainsValidDomainNameChars(domain);
}

void String::insertSort(CStringList& list, const CString& value) {
    for (POSITION pos = list.GetHeadPosition(); pos;) {
        const POSITION here = pos;
        if (jv_stricmp(value, list.GetNext(pos)) < 0) {
            list.InsertBefore(here, value);
            return;
        }
    }
    list.AddTail(value);
}

void String::insertSortArray(CStringArray& array, const CString& value) {
    if (array.IsEmpty()) {
        array.Add(value);
        return;
    }
    int low = 0;
    int high = array.GetSize() - 1;
    int middle = high / 2;
    while (low <= high) {
        const int order = jv_strcmp(value, array[middle]);
        if (order == 0)
            break;
        if (order < 0) {
            high = middle - 1;
        } else {
            low = middle + 1;
        }
        middle = low + (high - low) / 2;
    }
    array.InsertAt(middle, value);
}

CString String::UpDir(const CString& path) {
    const int fields = fieldCount(path, "/");
    CString result;
    for (int n = 1; n < fields; ++n) {
        const CString part = field(path, "/", n);
        if (!result.IsEmpty())
            result += "/";
        result += part;
    }
    if (!path.IsEmpty() && path[0] == '/')
        result = "/" + result;
    return result;
}

void String::splitSeconds(int secs, int& h, int& m, int& s) {
    h = secs / 3600;
    m = (secs % 3600) / 60;
    s = secs % 60;
}

CString String::Secs2HMS(int secs) {
    int h = 0, m = 0, s = 0;
    splitSeconds(secs, h, m, s);
    CString text;
    text.Format("%02d:%02d:%02d", h, m, s);
    return text;
}

BOOL String::endsWith(const CString& s, const CString& end) {
    if (end.GetLength() > s.GetLength())
        return FALSE;
    return startsAt(s, s.GetLength() - end.GetLength(), end) ? TRUE : FALSE;
}

BOOL String::contains(const CString& s, const CString& part) {
    return (part.IsEmpty() || s.Find(part) >= 0) ? TRUE : FALSE;
}

void String::appendList(CStringList& dst, const CStringList& src) {
    for (POSITION pos = src.GetHeadPosition(); pos;) dst.AddTail(src.GetNext(pos));
}

void String::copyArray(CStringArray& dst, const CStringArray& src) {
    dst.RemoveAll();
    for (int i = 0; i < src.GetSize(); ++i) dst.Add(src[i]);
}

void String::list2Array(CStringArray& dst, const CStringList& src) {
    dst.RemoveAll();
    for (POSITION pos = src.GetHeadPosition(); pos;) dst.Add(src.GetNext(pos));
}

BOOL String::CStringListContains(const CStringList& list, const CString& value) {
    return list.Find(value) ? TRUE : FALSE;
}

BOOL String::CStringArrayContains(const CStringArray& array, const CString& value) {
    int low = 0;
    int high = array.GetSize() - 1;
    while (low <= high) {
        const int middle = (low + high) / 2;
        const int order = jv_strcmp(value, array[middle]);
        if (order == 0)
            return TRUE;
        if (order < 0) {
            high = middle - 1;
        } else {
            low = middle + 1;
        }
    }
    return FALSE;
}

void String::sortList(CStringList& list) {
    if (list.GetCount() < 2)
        return;
    SortableStringArray scratch;
    scratch.Reserve(list.GetCount());
    for (POSITION pos = list.GetHeadPosition(); pos;) scratch.Add(list.GetNext(pos));
    sortWith(scratch, byteOrder);
    list.RemoveAll();
    for (int i = 0; i < scratch.GetSize(); ++i) list.AddTail(scratch[i]);
}

void String::sortArray(CStringArray& array) {
    sortArrayWith(array, byteOrder);
}

void String::sortArrayNoCase(CStringArray& array) {
    sortArrayWith(array, noCaseOrder);
}

void String::uniqueArray(CStringArray& array) {
    CStringArray kept;
    CString last;
    for (int i = 0; i < array.GetSize(); ++i) {
        if (array[i] != last) {
            kept.Add(array[i]);
            last = array[i];
        }
    }
    array.Copy(kept);
}

void String::array2Map(KVMap& map, const CStringArray& array) {
    if (!array.IsEmpty())
        map.initHashTable(static_cast<UINT>(1.2 * array.GetSize()));
    for (int i = 0; i < array.GetSize(); ++i) map.set(array[i], "1");
}

BOOL String::CStringArray2File(const CString& path, CStringArray& array) {
    CString error;
    if (!platform::writeFileAtomically(path, CArchive::Encode(array), &error)) {
        platform::logLine(error);
        return FALSE;
    }
    return TRUE;
}

int String::CStringArrayFromFile(CStringArray& array, const CString& path) {
    CFile file;
    if (!file.Open(path, CFile::modeRead))
        return -1;
    CArchive archive(&file, CArchive::load);
    if (!archive.ReadStringArray(array)) {
        platform::logLine("cannot read string list " + archive.GetError());
        return 0;
    }
    return 1;
}

CString String::indent(int level) {
    // The cache is shared by every thread that traces, so it has a lock of its own.
    static std::mutex cacheLock;
    static KVMap indentCache;
    const CString key = IntToString(level);
    std::lock_guard<std::mutex> guard(cacheLock);
    if (indentCache.contains(key))
        return indentCache.get(key);
    const CString text = level > 0 ? CString(' ', level) : CString();
    indentCache.set(key, text);
    return text;
}

// Self-checks of the string, list and array helpers. Paths are written with '/'.

#include <cstdlib>

#include "selfcheck/SelfCheck.h"
#include "util/BaseC.h"
#include "util/FileUtil.h"
#include "util/Logger.h"

namespace {

class StringFieldsCheck : public SelfCheck {
public:
    using SelfCheck::SelfCheck;
    void body(SelfCheckResult& result) override {
        const CString source = "a,b,c";
        const CString a = String::field(source, ",", 1);
        const CString b = String::field(source, ",", 2);
        const CString c = String::field(source, ",", 3);
        SELF_CHECK(result, a == CString("a"), "a == CString(\"a\")");
        SELF_CHECK(result, b == CString("b"), "b == CString(\"b\")");
        SELF_CHECK(result, c == CString("c"), "c == CString(\"c\")");
        const int n = String::fieldCount(source, ",");
        SELF_CHECK(result, n == 3, "n == 3");
    }
};

class StringExtractCheck : public SelfCheck {
public:
    using SelfCheck::SelfCheck;
    void body(SelfCheckResult& result) override {
        const CString r = String::Extract("a,b,c", "", ",");
        SELF_CHECK(result, "a" == r, "\"a\" == r");
        const CString g = String::Extract("a,b,c", ",", ",");
        SELF_CHECK(result, "b" == g, "\"b\" == g");
    }
};

class StringSubStringCheck : public SelfCheck {
public:
    using SelfCheck::SelfCheck;
    void body(SelfCheckResult& result) override {
        struct Case {
            int start, length;
            const char* expected;
            const char* condition;
        };
        static const Case cases[] = {
            {1, 2, "23", "test2 == \"23\""},    {0, 0, "123", "test2 == \"123\""},
            {0, 10, "123", "test2 == \"123\""}, {2, 1, "3", "test2 == \"3\""},
            {3, 1, "", "test2 == \"\""},
        };
        for (const Case& c : cases) {
            const CString test2 = String::SubString("123", c.start, c.length);
            SELF_CHECK(result, test2 == c.expected, c.condition);
        }
    }
};

class StringReplaceCheck : public SelfCheck {
public:
    using SelfCheck::SelfCheck;
    void body(SelfCheckResult& result) override {
        const CString r1 = String::Replace("__123__456__789__", "--", "__", 0);
        SELF_CHECK(result, r1 == "--123--456--789--", "r1 == \"--123--456--789--\"");
    }
};

class StringHexCheck : public SelfCheck {
public:
    using SelfCheck::SelfCheck;
    void body(SelfCheckResult& result) override {
        const CString ascii = "abc123";
        const CString ascii2 = String::hexDecode(String::hexEncode(ascii));
        SELF_CHECK(result, ascii == ascii2, "ascii == ascii2");
    }
};

class StringCharClassCheck : public SelfCheck {
public:
    using SelfCheck::SelfCheck;
    void body(SelfCheckResult& result) override {
        static const char* const domainTrue = "String::ContainsValidDomainNameChars(s) == TRUE";
        static const char* const domainFalse = "String::ContainsValidDomainNameChars(s) == FALSE";
        static const char* const emailTrue = "String::ContainsValidEmailAddrChars(s) == TRUE";
        static const char* const emailFalse = "String::ContainsValidEmailAddrChars(s) == FALSE";
        static const char* const addrTrue = "String::IsRoughlyValidEmailAddr(s) == TRUE";
        static const char* const addrFalse = "String::IsRoughlyValidEmailAddr(s) == FALSE";
        struct Case {
            BOOL (*test)(const CString&);
            const char* s;
            BOOL expected;
            const char* condition;
        };
        static const Case cases[] = {
            {String::ContainsValidDomainNameChars, "abc123-.", TRUE, domainTrue},
            {String::ContainsValidDomainNameChars, "abc'123", FALSE, domainFalse},
            {String::ContainsValidDomainNameChars, "abc\"123", FALSE, domainFalse},
            {String::ContainsValidDomainNameChars, "abc/123", FALSE, domainFalse},
            {String::ContainsValidEmailAddrChars, "abc123._%-@", TRUE, emailTrue},
            {String::ContainsValidEmailAddrChars, "abc\"123", FALSE, emailFalse},
            {String::ContainsValidEmailAddrChars, "abc/123", FALSE, emailFalse},
            {String::IsRoughlyValidEmailAddr, "abc@def.ghi", TRUE, addrTrue},
            {String::IsRoughlyValidEmailAddr, "a0._%-@def.ghi", TRUE, addrTrue},
            {String::IsRoughlyValidEmailAddr, "a0._%-@def_.ghi", FALSE, addrFalse},
            {String::IsRoughlyValidEmailAddr, "a0._%-+@def.ghi", FALSE, addrFalse},
        };
        for (const Case& c : cases) SELF_CHECK(result, c.test(c.s) == c.expected, c.condition);
    }
};

class StringTrimLRCheck : public SelfCheck {
public:
    using SelfCheck::SelfCheck;
    void body(SelfCheckResult& result) override {
        CString x = " x x ";
        String::TrimLR(x, "");
        SELF_CHECK(result, "x x" == x, "\"x x\" == x");
        x = "\" x x \"";
        String::TrimLR(x, "\" ");
        SELF_CHECK(result, "x x" == x, "\"x x\" == x");
    }
};

class StringEqualUpToMinCheck : public SelfCheck {
public:
    using SelfCheck::SelfCheck;
    void body(SelfCheckResult& result) override {
        const CString one = "Abcd";
        const CString two = "abcdefg";
        SELF_CHECK(result, TRUE == String::equalUpToMin(one, two, TRUE),
                   "TRUE == String::equalUpToMin(one,two,TRUE)");
        SELF_CHECK(result, FALSE == String::equalUpToMin(one, two, FALSE),
                   "FALSE == String::equalUpToMin(one,two,FALSE)");
    }
};

// The number-base checks stand here, in the string helpers' unit, so that every program
// carrying the string checks carries them too. Each of the first three feeds in two bad
// digits, which the helper logs, and then notes in the log that those lines were expected.
class DecToSixtyTwoDigitCheck : public SelfCheck {
public:
    using SelfCheck::SelfCheck;
    void body(SelfCheckResult& result) override {
        for (int i = 0; i < 62; ++i)
            SELF_CHECK(
                result,
                tableDecToSixtyTwo[i] == BaseC::DecToSixtyTwoDigit(static_cast<signed char>(i)),
                "tableDecToSixtyTwo[i] == BaseC::DecToSixtyTwoDigit(i)");
        SELF_CHECK(result, '*' == BaseC::DecToSixtyTwoDigit(-1),
                   "'*' == BaseC::DecToSixtyTwoDigit(-1)");
        SELF_CHECK(result, '*' == BaseC::DecToSixtyTwoDigit(62),
                   "'*' == BaseC::DecToSixtyTwoDigit(62)");
        logger.log("two errors expected in log", "", "", "", "", "");
    }
};

class SixtyTwoDigitToDecCheck : public SelfCheck {
public:
    using SelfCheck::SelfCheck;
    void body(SelfCheckResult& result) override {
        for (int i = 0; i < 62; ++i)
            SELF_CHECK(
                result,
                i == BaseC::SixtyTwoDigitToDec(static_cast<signed char>(tableDecToSixtyTwo[i])),
                "i == BaseC::SixtyTwoDigitToDec(tableDecToSixtyTwo[i])");
        SELF_CHECK(result, -1 == BaseC::SixtyTwoDigitToDec(-1),
                   "-1 == BaseC::SixtyTwoDigitToDec(-1)");
        SELF_CHECK(result, -1 == BaseC::SixtyTwoDigitToDec(123),
                   "-1 == BaseC::SixtyTwoDigitToDec(123)");
        logger.log("two errors expected in log", "", "", "", "", "");
    }
};

class HexDigitToDecCheck : public SelfCheck {
public:
    using SelfCheck::SelfCheck;
    void body(SelfCheckResult& result) override {
        // Each digit is its own condition, with its own text.
        static const char digits[] = "0123456789abcdefABCDEF";
        for (int k = 0; digits[k]; ++k) {
            const int expected = k < 16 ? k : k - 6;
            CString condition;
            condition.Format("(char)%d == BaseC::HexDigitToDec('%c')", expected, digits[k]);
            SELF_CHECK(result,
                       static_cast<char>(expected) ==
                           BaseC::HexDigitToDec(static_cast<signed char>(digits[k])),
                       condition);
        }
        SELF_CHECK(result, -1 == BaseC::HexDigitToDec('z'), "-1 == BaseC::HexDigitToDec('z')");
        SELF_CHECK(result, -1 == BaseC::HexDigitToDec(-1), "-1 == BaseC::HexDigitToDec(-1)");
        logger.log("two errors expected in log", "", "", "", "", "");
    }
};

class HexTo62AndBackCheck : public SelfCheck {
public:
    using SelfCheck::SelfCheck;
    void body(SelfCheckResult& result) override {
        CString hex;
        hex.Format("%x", 61);
        CString sixty2 = BaseC::HexStringToSixtyTwoString(hex);
        SELF_CHECK(result, hex == BaseC::SixtyTwoStringToHexString(sixty2),
                   "hex == BaseC::SixtyTwoStringToHexString(sixty2)");
        hex = "4fabc123";
        sixty2 = BaseC::HexStringToSixtyTwoString(hex);
        SELF_CHECK(result, hex == BaseC::SixtyTwoStringToHexString(sixty2),
                   "hex == BaseC::SixtyTwoStringToHexString(sixty2)");
        hex = "f";
        for (int pass = 0; pass < 15; ++pass) {
            const CString hex2 =
                BaseC::SixtyTwoStringToHexString(BaseC::HexStringToSixtyTwoString(hex));
            SELF_CHECK(result, hex == hex2, "hex == hex2");
            hex += "f";
        }
    }
};

class StringInsertSortArrayCheck : public SelfCheck {
public:
    using SelfCheck::SelfCheck;
    void body(SelfCheckResult& result) override {
        CStringArray list;
        for (const char* s : {"abc", "1bc", "xbc", "zbc", "rbc", "dbc"})
            String::insertSortArray(list, s);
        static const char* const expected[] = {"1bc", "abc", "dbc", "rbc", "xbc", "zbc"};
        static const char* const conditions[] = {
            "list.GetAt(0) == \"1bc\"", "list.GetAt(1) == \"abc\"", "list.GetAt(2) == \"dbc\"",
            "list.GetAt(3) == \"rbc\"", "list.GetAt(4) == \"xbc\"", "list.GetAt(5) == \"zbc\"",
        };
        for (int i = 0; i < 6; ++i)
            SELF_CHECK(result, i < list.GetSize() && list.GetAt(i) == expected[i], conditions[i]);
    }
};

class StringInsertSortListCheck : public SelfCheck {
public:
    using SelfCheck::SelfCheck;
    void body(SelfCheckResult& result) override {
        CStringList list;
        for (const char* s : {"abc", "1bc", "xbc", "zbc", "rbc", "dbc"})
            String::insertSort(list, s);
        CString lastone;
        CString string;
        bool first = true;
        for (POSITION pos = list.GetHeadPosition(); pos;) {
            string = list.GetNext(pos);
            if (!first)
                SELF_CHECK(result, lastone < string, "lastone < string");
            first = false;
            lastone = string;
        }
        // The walk's last pair is compared once more after the loop.
        if (list.GetCount() >= 2) {
            POSITION pos = list.GetTailPosition();
            string = list.GetPrev(pos);
            lastone = list.GetAt(pos);
            SELF_CHECK(result, lastone < string, "lastone < string");
        }
    }
};

class StringUpDirCheck : public SelfCheck {
public:
    using SelfCheck::SelfCheck;
    void body(SelfCheckResult& result) override {
        struct Case {
            const char* path;
            const char* expected;
            const char* condition;
        };
        // An absolute path stays absolute: the parent of "/" is "/" itself.
        static const Case cases[] = {
            {"c:/one/two", "c:/one", "newstring == \"c:/one\""},
            {"/", "/", "newstring == \"/\""},
            {"abc", "", "newstring == \"\""},
            {"", "", "newstring == \"\""},
        };
        for (const Case& c : cases) {
            const CString newstring = String::UpDir(c.path);
            SELF_CHECK(result, newstring == c.expected, c.condition);
        }
    }
};

class StringSecs2HMSCheck : public SelfCheck {
public:
    using SelfCheck::SelfCheck;
    void body(SelfCheckResult& result) override {
        CString x = String::Secs2HMS(1);
        SELF_CHECK(result, "00:00:01" == x, "\"00:00:01\" == x");
        x = String::Secs2HMS(60);
        SELF_CHECK(result, "00:01:00" == x, "\"00:01:00\" == x");
        x = String::Secs2HMS(3600);
        SELF_CHECK(result, "01:00:00" == x, "\"01:00:00\" == x");
    }
};

class StringEndsWithCheck : public SelfCheck {
public:
    using SelfCheck::SelfCheck;
    void body(SelfCheckResult& result) override {
        const CString string = "abcdefg";
        SELF_CHECK(result, String::endsWith(string, "efg") == TRUE,
                   "String::endsWith(string,end) == TRUE");
        SELF_CHECK(result, String::endsWith(string, "xefg") == FALSE,
                   "String::endsWith(string,end) == FALSE");
        SELF_CHECK(result, String::contains(string, "cde") == TRUE,
                   "String::contains(string,contain) == TRUE");
        SELF_CHECK(result, String::contains(string, "xcde") == FALSE,
                   "String::contains(string,contain) == FALSE");
    }
};

class StringSortSearchCheck : public SelfCheck {
public:
    using SelfCheck::SelfCheck;
    void body(SelfCheckResult& result) override {
        for (int n = 10; n <= 100; ++n) {
            CStringArray a;
            for (int i = n; i >= 0; --i)
                a.Add(IntToString(i));
            String::sortArray(a);
            for (int i = 0; i <= n; ++i) {
                const CString string = IntToString(i);
                SELF_CHECK(result, TRUE == String::CStringArrayContains(a, string),
                           "TRUE == String::CStringArrayContains(a,string)");
            }
        }
        // A music folder's paths in case-insensitive order, as a folder listing gives them.
        static const char* const paths[] = {
            "N:/musictests/01 - first song.mp3",
            "N:/musictests/02_second_song.mp3",
            "N:/musictests/a folder/10 track ten.ogg",
            "N:/musictests/a folder/2 track two.ogg",
            "N:/musictests/Abba/Gold/01 Dancing Queen.mp3",
            "N:/musictests/abc/def.flac",
            "N:/musictests/B-Side/track_1.mp3",
            "N:/musictests/bob's tune.mp3",
            "N:/musictests/Classic/Bach/Fugue 1.flac",
            "N:/musictests/classic/bach/fugue 2.flac",
            "N:/musictests/D",
            "N:/musictests/d_underscore",
            "N:/musictests/Extra Spaces  Here.mp3",
            "N:/musictests/flac/1.flac",
            "N:/musictests/flac/10.flac",
            "N:/musictests/flac/9.flac",
            "N:/musictests/Jazz/Take Five.mp3",
            "N:/musictests/live 2003/set 1.ogg",
            "N:/musictests/M",
            "N:/musictests/mp3/128k.mp3",
            "N:/musictests/mp3/320k.mp3",
            "N:/musictests/ogg/q5.ogg",
            "N:/musictests/Pop_Hits/No 1.mp3",
            "N:/musictests/rock/AC_DC/Back In Black.mp3",
            "N:/musictests/Rock/Queen/Bohemian Rhapsody.mp3",
            "N:/musictests/tags/utf8.mp3",
            "N:/musictests/V",
            "N:/musictests/various/01.mp3",
            "N:/musictests/wma10",
            "N:/musictests/wma9",
            "N:/musictests/X Files theme.wma",
            "N:/musictests/zz",
        };
        CStringArray a;
        for (const char* path : paths) a.Add(path);
        String::sortArray(a);
        for (int i = 0; i < a.GetSize(); ++i)
            SELF_CHECK(result, TRUE == String::CStringArrayContains(a, a[i]),
                       "TRUE == String::CStringArrayContains(a,a[i])");
    }
};

class CStringListCheck : public SelfCheck {
public:
    using SelfCheck::SelfCheck;
    void body(SelfCheckResult& result) override {
        CStringList list;
        list.AddTail("one");
        list.AddTail("two");
        list.AddTail("three");
        CStringList list2;
        String::appendList(list2, list);
        SELF_CHECK(result, !list2.IsEmpty() && list2.GetHead() == "one",
                   "list2.GetHead() == \"one\"");
        SELF_CHECK(result, !list2.IsEmpty() && list2.GetTail() == "three",
                   "list2.GetTail() == \"three\"");
        SELF_CHECK(result, String::CStringListContains(list2, "two") == TRUE,
                   "String::CStringListContains(list2,\"two\") == TRUE");
        SELF_CHECK(result, String::CStringListContains(list2, "four") == FALSE,
                   "String::CStringListContains(list2,\"four\") == FALSE");
    }
};

class StringUniqueCheck : public SelfCheck {
public:
    using SelfCheck::SelfCheck;
    void body(SelfCheckResult& result) override {
        CStringArray a;
        for (const char* s : {"bbb", "zzz", "zzz", "zzz", "yyy", "mmm", "mmm", "mmm", "mmm", "aaa"})
            a.Add(s);
        String::sortArray(a);
        String::uniqueArray(a);
        static const char* const expected[] = {"aaa", "bbb", "mmm", "yyy", "zzz"};
        static const char* const conditions[] = {"\"aaa\" == tmp", "\"bbb\" == tmp",
                                                 "\"mmm\" == tmp", "\"yyy\" == tmp",
                                                 "\"zzz\" == tmp"};
        int ctr = 0;
        for (; ctr < a.GetSize(); ++ctr) {
            const CString tmp = a[ctr];
            if (ctr < 5)
                SELF_CHECK(result, expected[ctr] == tmp, conditions[ctr]);
        }
        SELF_CHECK(result, 5 == ctr, "5 == ctr");
    }
};

class StringArrayFileCheck : public SelfCheck {
public:
    using SelfCheck::SelfCheck;
    void body(SelfCheckResult& result) override {
        const CString path = "../testdata/CStringArray2AndFromFile.ar";
        CStringArray a;
        for (int i = 0; i < 10; ++i) a.Add(IntToString(i));
        SELF_CHECK(
            result, TRUE == String::CStringArray2File(path, a),
            "TRUE == String::CStringArray2File(\"../testdata/CStringArray2AndFromFile.ar\",a)");
        String::CStringArrayFromFile(a, path);
        for (int i = 0; i < 10; ++i)
            SELF_CHECK(result, i < a.GetSize() && std::atoi(a[i]) == i, "atoi(a[i]) == i");
        FileUtil::Delete(path);
    }
};

StringFieldsCheck stringFieldsCheck("String");
StringExtractCheck stringExtractCheck("StringExtract");
StringSubStringCheck stringSubStringCheck("StringSubString");
StringReplaceCheck stringReplaceCheck("StringReplace");
StringHexCheck stringHexCheck("String");
StringCharClassCheck stringCharClassCheck("String");
StringTrimLRCheck stringTrimLRCheck("StringTrimLR");
StringEqualUpToMinCheck stringEqualUpToMinCheck("String");
DecToSixtyTwoDigitCheck decToSixtyTwoDigitCheck("DecDigitToSixtyTwoDigit");
SixtyTwoDigitToDecCheck sixtyTwoDigitToDecCheck("SixtyTwoDigitToDec");
HexDigitToDecCheck hexDigitToDecCheck("MyStringUtils");
HexTo62AndBackCheck hexTo62AndBackCheck("HexTo62AndBack");
StringInsertSortArrayCheck stringInsertSortArrayCheck("String");
StringInsertSortListCheck stringInsertSortListCheck("StringinsertSortTest");
StringUpDirCheck stringUpDirCheck("StringUpDir");
StringSecs2HMSCheck stringSecs2HMSCheck("StringTestSecs2HMS");
StringEndsWithCheck stringEndsWithCheck("Stringendswith");
StringSortSearchCheck stringSortSearchCheck("String");
CStringListCheck cStringListCheck("CStringList");
StringUniqueCheck stringUniqueCheck("String");
StringArrayFileCheck stringArrayFileCheck("String");

}  // namespace
