// What running self-checks produces: how many checks ran, how many conditions failed, and
// the failure lines in the order they failed. One result may collect any number of runs; it
// has no lock and belongs to one thread at a time.
#pragma once
#include "platform/CString.h"
#include "selfcheck/SelfCheckFailure.h"

class SelfCheckResult {
public:
    void countRun() { runs += 1; }
    // Appends the failure's line to log and counts it.
    void addFailure(SelfCheckFailure failure);

    int failures = 0;
    int runs = 0;
    CString log;
};
