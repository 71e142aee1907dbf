// Byte string holding UTF-8 text, with the operations of the MFC string class that the
// program's callers rely on. Comparisons are by unsigned byte; "NoCase" folds ASCII only.
#pragma once

#include <cstdarg>
#include <functional>
#include <string>
#include <string_view>

class CString {
public:
    CString() = default;
    CString(const char* s) : s_(s ? s : "") {}  // NOLINT: implicit like the MFC class
    CString(const char* s, int length);
    CString(char ch, int repeat = 1);
    CString(const std::string& s) : s_(s) {}        // NOLINT
    CString(std::string&& s) : s_(std::move(s)) {}  // NOLINT
    explicit CString(std::string_view s) : s_(s) {}

    int GetLength() const { return static_cast<int>(s_.size()); }
    bool IsEmpty() const { return s_.empty(); }
    void Empty() { s_.clear(); }

    char GetAt(int index) const { return s_.at(static_cast<size_t>(index)); }
    char operator[](int index) const { return GetAt(index); }
    void SetAt(int index, char ch) { s_.at(static_cast<size_t>(index)) = ch; }

    operator const char*() const { return s_.c_str(); }  // NOLINT: the MFC LPCTSTR conversion
    const char* c_str() const { return s_.c_str(); }
    const std::string& str() const { return s_; }
    std::string& str() { return s_; }

    CString& operator=(const char* s);
    CString& operator=(char ch);
    CString& operator+=(const CString& s);
    CString& operator+=(const char* s);
    CString& operator+=(char ch);

    // Unsigned byte comparison like strcmp: negative, zero or positive.
    int Compare(const char* s) const;
    // ASCII letters folded to lower case, then unsigned bytes (like _stricmp in the "C" locale).
    int CompareNoCase(const char* s) const;
    int Collate(const char* s) const { return Compare(s); }

    CString Mid(int first) const;
    CString Mid(int first, int count) const;
    CString Left(int count) const;
    CString Right(int count) const;
    CString SpanIncluding(const char* charSet) const;
    CString SpanExcluding(const char* charSet) const;

    // Find returns the 0-based index of the first match at or after start, -1 if none.
    int Find(char ch, int start = 0) const;
    int Find(const char* sub, int start = 0) const;
    int ReverseFind(char ch) const;
    int FindOneOf(const char* charSet) const;

    CString& MakeUpper();
    CString& MakeLower();
    CString& MakeReverse();

    // Each returns the number of replaced or removed characters.
    int Replace(char oldCh, char newCh);
    int Replace(const char* oldText, const char* newText);
    int Remove(char ch);
    // Both return the new length.
    int Insert(int index, char ch);
    int Insert(int index, const char* s);
    int Delete(int index, int count = 1);

    CString& Trim();
    CString& Trim(char ch);
    CString& Trim(const char* charSet);
    CString& TrimLeft();
    CString& TrimLeft(char ch);
    CString& TrimLeft(const char* charSet);
    CString& TrimRight();
    CString& TrimRight(char ch);
    CString& TrimRight(const char* charSet);

    // Next token delimited by any of delims, starting at start; start becomes -1 at the end.
    CString Tokenize(const char* delims, int& start) const;

    void Format(const char* format, ...) __attribute__((format(printf, 2, 3)));
    void FormatV(const char* format, va_list args);
    void AppendFormat(const char* format, ...) __attribute__((format(printf, 2, 3)));

    // Writable access: GetBuffer keeps the contents and makes room for at least minLength
    // bytes plus a terminating zero; ReleaseBuffer(-1) cuts the text at its first zero byte.
    char* GetBuffer(int minLength = 0);
    char* GetBufferSetLength(int length);
    void ReleaseBuffer(int newLength = -1);

private:
    std::string s_;
};

CString operator+(const CString& a, const CString& b);
CString operator+(const CString& a, const char* b);
CString operator+(const char* a, const CString& b);
CString operator+(const CString& a, char b);
CString operator+(char a, const CString& b);

bool operator==(const CString& a, const CString& b);
bool operator==(const CString& a, const char* b);
bool operator==(const char* a, const CString& b);
bool operator!=(const CString& a, const CString& b);
bool operator!=(const CString& a, const char* b);
bool operator!=(const char* a, const CString& b);
bool operator<(const CString& a, const CString& b);
bool operator>(const CString& a, const CString& b);
bool operator<=(const CString& a, const CString& b);
bool operator>=(const CString& a, const CString& b);

// Comparisons of C strings used throughout: unsigned bytes, and ASCII-folded.
int jv_strcmp(const char* a, const char* b);
int jv_stricmp(const char* a, const char* b);
int jv_strnicmp(const char* a, const char* b, size_t n);

template <>
struct std::hash<CString> {
    size_t operator()(const CString& s) const noexcept { return std::hash<std::string>()(s.str()); }
};
