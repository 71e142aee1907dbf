#include "platform/CString.h"

#include <algorithm>
#include <cstdio>
#include <cstring>
#include <vector>

namespace {

char asciiLower(char c) {
    return (c >= 'A' && c <= 'Z') ? static_cast<char>(c - 'A' + 'a') : c;
}
char asciiUpper(char c) {
    return (c >= 'a' && c <= 'z') ? static_cast<char>(c - 'a' + 'A') : c;
}
bool isWhite(char c) {
    return c == ' ' || c == '\t' || c == '\n' || c == '\r' || c == '\v' || c == '\f';
}
bool inSet(char c, const char* set) {
    return set && c != '\0' && std::strchr(set, c) != nullptr;
}

int clampIndex(int i, int length) {
    return std::clamp(i, 0, length);
}

}  // namespace

int jv_strcmp(const char* a, const char* b) {
    const auto* x = reinterpret_cast<const unsigned char*>(a ? a : "");
    const auto* y = reinterpret_cast<const unsigned char*>(b ? b : "");
    while (*x && *x == *y) {
        ++x;
        ++y;
    }
    return static_cast<int>(*x) - static_cast<int>(*y);
}

int jv_strnicmp(const char* a, const char* b, size_t n) {
    const char* x = a ? a : "";
    const char* y = b ? b : "";
    for (size_t i = 0; i < n; ++i) {
        auto cx = static_cast<unsigned char>(asciiLower(x[i]));
        auto cy = static_cast<unsigned char>(asciiLower(y[i]));
        if (cx != cy || cx == 0)
            return static_cast<int>(cx) - static_cast<int>(cy);
    }
    return 0;
}

int jv_stricmp(const char* a, const char* b) {
    return jv_strnicmp(a, b, SIZE_MAX);
}

CString::CString(const char* s, int length) {
    if (s && length > 0)
        s_.assign(s, static_cast<size_t>(length));
}

CString::CString(char ch, int repeat) {
    if (repeat > 0)
        s_.assign(static_cast<size_t>(repeat), ch);
}

CString& CString::operator=(const char* s) {
    if (s == nullptr) {
        s_.clear();
    } else if (s >= s_.data() && s <= s_.data() + s_.size()) {
        s_ = std::string(s);  // assigning part of ourselves
    } else {
        s_.assign(s);
    }
    return *this;
}

CString& CString::operator=(char ch) {
    s_.assign(1, ch);
    return *this;
}

CString& CString::operator+=(const CString& s) {
    s_ += s.s_;
    return *this;
}

CString& CString::operator+=(const char* s) {
    if (s)
        s_ += std::string(s);
    return *this;
}

CString& CString::operator+=(char ch) {
    s_ += ch;
    return *this;
}

int CString::Compare(const char* s) const {
    return jv_strcmp(s_.c_str(), s);
}
int CString::CompareNoCase(const char* s) const {
    return jv_stricmp(s_.c_str(), s);
}

CString CString::Mid(int first) const {
    return Mid(first, GetLength());
}

CString CString::Mid(int first, int count) const {
    const int length = GetLength();
    first = clampIndex(first, length);
    count = std::clamp(count, 0, length - first);
    return CString(s_.substr(static_cast<size_t>(first), static_cast<size_t>(count)));
}

CString CString::Left(int count) const {
    return Mid(0, count);
}

CString CString::Right(int count) const {
    count = clampIndex(count, GetLength());
    return Mid(GetLength() - count, count);
}

CString CString::SpanIncluding(const char* charSet) const {
    size_t n = 0;
    while (n < s_.size() && inSet(s_[n], charSet)) ++n;
    return CString(s_.substr(0, n));
}

CString CString::SpanExcluding(const char* charSet) const {
    size_t n = 0;
    while (n < s_.size() && !inSet(s_[n], charSet)) ++n;
    return CString(s_.substr(0, n));
}

int CString::Find(char ch, int start) const {
    if (start < 0 || start >= GetLength())
        return -1;
    size_t p = s_.find(ch, static_cast<size_t>(start));
    return p == std::string::npos ? -1 : static_cast<int>(p);
}

int CString::Find(const char* sub, int start) const {
    if (!sub || start < 0 || start > GetLength())
        return -1;
    size_t p = s_.find(sub, static_cast<size_t>(start));
    return p == std::string::npos ? -1 : static_cast<int>(p);
}

int CString::ReverseFind(char ch) const {
    size_t p = s_.rfind(ch);
    return p == std::string::npos ? -1 : static_cast<int>(p);
}

int CString::FindOneOf(const char* charSet) const {
    for (size_t i = 0; i < s_.size(); ++i) {
        if (inSet(s_[i], charSet))
            return static_cast<int>(i);
    }
    return -1;
}

CString& CString::MakeUpper() {
    for (char& c : s_) c = asciiUpper(c);
    return *this;
}

CString& CString::MakeLower() {
    for (char& c : s_) c = asciiLower(c);
    return *this;
}

CString& CString::MakeReverse() {
    std::reverse(s_.begin(), s_.end());
    return *this;
}

int CString::Replace(char oldCh, char newCh) {
    int n = 0;
    for (char& c : s_) {
        if (c == oldCh) {
            c = newCh;
            ++n;
        }
    }
    return n;
}

int CString::Replace(const char* oldText, const char* newText) {
    if (!oldText || !*oldText)
        return 0;
    const std::string from(oldText);
    const std::string to(newText ? newText : "");
    std::string out;
    int n = 0;
    size_t pos = 0;
    for (size_t hit; (hit = s_.find(from, pos)) != std::string::npos; pos = hit + from.size()) {
        out.append(s_, pos, hit - pos);
        out += to;
        ++n;
    }
    if (n == 0)
        return 0;
    out.append(s_, pos, std::string::npos);
    s_ = std::move(out);
    return n;
}

int CString::Remove(char ch) {
    const size_t before = s_.size();
    s_.erase(std::remove(s_.begin(), s_.end(), ch), s_.end());
    return static_cast<int>(before - s_.size());
}

int CString::Insert(int index, char ch) {
    s_.insert(static_cast<size_t>(clampIndex(index, GetLength())), 1, ch);
    return GetLength();
}

int CString::Insert(int index, const char* s) {
    if (s)
        s_.insert(static_cast<size_t>(clampIndex(index, GetLength())), s);
    return GetLength();
}

int CString::Delete(int index, int count) {
    index = std::max(index, 0);
    if (count > 0 && index < GetLength()) {
        s_.erase(static_cast<size_t>(index), static_cast<size_t>(count));
    }
    return GetLength();
}

CString& CString::Trim() {
    return TrimRight().TrimLeft();
}
CString& CString::Trim(char ch) {
    return TrimRight(ch).TrimLeft(ch);
}
CString& CString::Trim(const char* charSet) {
    return TrimRight(charSet).TrimLeft(charSet);
}

CString& CString::TrimLeft() {
    size_t n = 0;
    while (n < s_.size() && isWhite(s_[n])) ++n;
    s_.erase(0, n);
    return *this;
}

CString& CString::TrimLeft(char ch) {
    size_t n = 0;
    while (n < s_.size() && s_[n] == ch) ++n;
    s_.erase(0, n);
    return *this;
}

CString& CString::TrimLeft(const char* charSet) {
    size_t n = 0;
    while (n < s_.size() && inSet(s_[n], charSet)) ++n;
    s_.erase(0, n);
    return *this;
}

CString& CString::TrimRight() {
    while (!s_.empty() && isWhite(s_.back())) s_.pop_back();
    return *this;
}

CString& CString::TrimRight(char ch) {
    while (!s_.empty() && s_.back() == ch) s_.pop_back();
    return *this;
}

CString& CString::TrimRight(const char* charSet) {
    while (!s_.empty() && inSet(s_.back(), charSet)) s_.pop_back();
    return *this;
}

CString CString::Tokenize(const char* delims, int& start) const {
    if (start < 0)
        return CString();
    size_t pos = static_cast<size_t>(start);
    while (pos < s_.size() && inSet(s_[pos], delims)) ++pos;
    if (pos >= s_.size()) {
        start = -1;
        return CString();
    }
    size_t end = pos;
    while (end < s_.size() && !inSet(s_[end], delims)) ++end;
    start = static_cast<int>(end < s_.size() ? end + 1 : end);
    return CString(s_.substr(pos, end - pos));
}

void CString::FormatV(const char* format, va_list args) {
    va_list copy;
    va_copy(copy, args);
    char small[256];
    int n = std::vsnprintf(small, sizeof small, format, copy);
    va_end(copy);
    if (n < 0) {
        s_.clear();
    } else if (static_cast<size_t>(n) < sizeof small) {
        s_.assign(small, static_cast<size_t>(n));
    } else {
        std::vector<char> big(static_cast<size_t>(n) + 1);
        std::vsnprintf(big.data(), big.size(), format, args);
        s_.assign(big.data(), static_cast<size_t>(n));
    }
}

void CString::Format(const char* format, ...) {
    va_list args;
    va_start(args, format);
    FormatV(format, args);
    va_end(args);
}

void CString::AppendFormat(const char* format, ...) {
    CString tail;
    va_list args;
    va_start(args, format);
    tail.FormatV(format, args);
    va_end(args);
    s_ += tail.s_;
}

char* CString::GetBuffer(int minLength) {
    if (minLength > GetLength())
        s_.resize(static_cast<size_t>(minLength));
    return s_.data();
}

char* CString::GetBufferSetLength(int length) {
    s_.resize(static_cast<size_t>(std::max(length, 0)));
    return s_.data();
}

void CString::ReleaseBuffer(int newLength) {
    if (newLength < 0) {
        s_.resize(std::strlen(s_.c_str()));
    } else {
        s_.resize(std::min(static_cast<size_t>(newLength), s_.size()));
    }
}

CString operator+(const CString& a, const CString& b) {
    return CString(a.str() + b.str());
}
CString operator+(const CString& a, const char* b) {
    return CString(a.str() + (b ? b : ""));
}
CString operator+(const char* a, const CString& b) {
    return CString((a ? a : "") + b.str());
}
CString operator+(const CString& a, char b) {
    return CString(a.str() + b);
}
CString operator+(char a, const CString& b) {
    return CString(a + b.str());
}

bool operator==(const CString& a, const CString& b) {
    return a.str() == b.str();
}
bool operator==(const CString& a, const char* b) {
    return a.str() == (b ? b : "");
}
bool operator==(const char* a, const CString& b) {
    return b == a;
}
bool operator!=(const CString& a, const CString& b) {
    return !(a == b);
}
bool operator!=(const CString& a, const char* b) {
    return !(a == b);
}
bool operator!=(const char* a, const CString& b) {
    return !(b == a);
}
bool operator<(const CString& a, const CString& b) {
    return a.str() < b.str();
}
bool operator>(const CString& a, const CString& b) {
    return b < a;
}
bool operator<=(const CString& a, const CString& b) {
    return !(b < a);
}
bool operator>=(const CString& a, const CString& b) {
    return !(a < b);
}
