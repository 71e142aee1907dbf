#include "util/NumberText.h"

namespace {

template <typename T>
CString format(const char* spec, T value) {
    CString s;
    s.Format(spec, value);
    return s;
}

}  // namespace

CString IntToString(int value) {
    return format("%d", value);
}
CString UIntToString(unsigned int value) {
    return format("%u", value);
}
CString ULongToString(unsigned long value) {
    return format("%lu", value);
}
CString LongToString(long value) {
    return format("%ld", value);
}
CString DoubleToString(double value) {
    return format("%f", value);
}

CString& AppendCString(CString& s, const CString& tail) {
    return s += tail;
}
CString& AppendText(CString& s, const char* tail) {
    return s += tail;
}
CString& AppendInt(CString& s, int value) {
    return s += IntToString(value);
}
CString& AppendUInt(CString& s, unsigned int value) {
    return s += UIntToString(value);
}
CString& AppendLong(CString& s, long value) {
    return s += LongToString(value);
}
CString& AppendULong(CString& s, unsigned long value) {
    return s += ULongToString(value);
}
CString& AppendDWord(CString& s, uint32_t value) {
    return s += ULongToString(value);
}
