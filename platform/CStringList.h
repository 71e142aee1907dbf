#pragma once

#include "platform/CList.h"
#include "platform/CString.h"

class CStringList : public CList<CString> {
public:
    using CList<CString>::CList;
};
