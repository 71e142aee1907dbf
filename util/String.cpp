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
