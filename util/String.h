// Static helpers over CString, CStringList and CStringArray. Comparisons are exact and
// byte-wise unless a name says it ignores case (ASCII letters only). Paths use '/'.
#pragma once

#include "platform/CString.h"
#include "platform/CStringArray.h"
#include "platform/CStringList.h"
#include "platform/WinTypes.h"

class KVMap;

class String {
public:
    static CString toLower(const CString& s);
    static CString toUpper(const CString& s);

    // Fields count from 1; an empty field, a missing field or n < 1 gives "".
    static CString field(const CString& source, const CString& delimiter, int n);
    static int fieldCount(const CString& source, const CString& delimiter);
    // The text after the first startMarker (from the beginning when it is empty or missing)
    // up to the next endMarker (to the end when endMarker is empty; "" when it is missing).
    static CString Extract(const CString& source, const CString& startMarker,
                           const CString& endMarker);
    static CString SubString(const CString& source, int start, int length);
    // Replaces target by replacement, the first count occurrences (all when count is 0).
    static CString Replace(const CString& source, const CString& replacement, const CString& target,
                           const int& count);
    static int lastIndexOf(const CString& s, char ch);
    static CString removeBlanks(const CString& s);
    static void TrimLR(CString& s, const CString& chars);
    static BOOL equalUpToMin(const CString& a, const CString& b, BOOL ignoreCase);

    static CString hexEncode(const CString& s);
    static CString hexDecode(const CString& s);

    static BOOL ContainsValidDomainNameChars(const CString& s);
    static BOOL ContainsValidEmailAddrChars(const CString& s);
    static BOOL IsRoughlyValidEmailAddr(const CString& s);

    // Inserts into a list kept in case-insensitive order, after its equals.
    static void insertSort(CStringList& list, const CString& value);
    // Inserts into an array kept in byte order, before an equal element.
    static void insertSortArray(CStringArray& array, const CString& value);

    // The path without its last '/'-separated component; an absolute path stays absolute
    // ("/a" gives "/").
    static CString UpDir(const CString& path);

    static void splitSeconds(int secs, int& h, int& m, int& s);
    static CString Secs2HMS(int secs);

    static BOOL endsWith(const CString& s, const CString& end);
    static BOOL contains(const CString& s, const CString& part);

    static void appendList(CStringList& dst, const CStringList& src);
    static void copyArray(CStringArray& dst, const CStringArray& src);
    static void list2Array(CStringArray& dst, const CStringList& src);
    static BOOL CStringListContains(const CStringList& list, const CString& value);
    // Binary search: the array must be in byte order.
    static BOOL CStringArrayContains(const CStringArray& array, const CString& value);

    static void sortList(CStringList& list);
    static void sortArray(CStringArray& array);
    static void sortArrayNoCase(CStringArray& array);
    // Drops each element equal to the one kept before it (leading empty elements too).
    static void uniqueArray(CStringArray& array);
    // Sets every element as a key with the value "1".
    static void array2Map(KVMap& map, const CStringArray& array);

    // Replaces the file as a whole with the array in archive form; FALSE when the file
    // cannot be written (the old file is then unchanged).
    static BOOL CStringArray2File(const CString& path, CStringArray& array);
    // 1 on success; -1 when the file cannot be opened; 0 when it does not hold a whole
    // archive. The array is changed only on success.
    static int CStringArrayFromFile(CStringArray& array, const CString& path);

    // The trace indentation: level blanks, cached per level.
    static CString indent(int level);
};
