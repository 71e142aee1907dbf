// Numbers as text, and appenders for building messages by chaining.
#pragma once

#include <cstdint>

#include "platform/CString.h"

CString IntToString(int value);
CString UIntToString(unsigned int value);
CString ULongToString(unsigned long value);
CString LongToString(long value);
CString DoubleToString(double value);

CString& AppendCString(CString& s, const CString& tail);
CString& AppendText(CString& s, const char* tail);
CString& AppendInt(CString& s, int value);
CString& AppendUInt(CString& s, unsigned int value);
CString& AppendLong(CString& s, long value);
CString& AppendULong(CString& s, unsigned long value);
CString& AppendDWord(CString& s, uint32_t value);
