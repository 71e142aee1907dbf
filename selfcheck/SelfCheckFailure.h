// One condition of a self-check that did not hold: its fixed text, the check's name and where
// the condition stands in the source. A plain value, copied freely.
#pragma once
#include "platform/CString.h"

class SelfCheckFailure {
public:
    SelfCheckFailure(CString condition, CString checkName, CString fileName, int line);

    // The result log's line for this failure:
    //   <check> failure: "<condition>" line: <line> in <file>\r\n
    // built to whatever length the texts need.
    CString text() const;

    CString condition;
    CString checkName;
    CString fileName;
    int line;
};
