// Runs every check of a registry, in order, against one result, the way a test runner needs
// it: a check that throws is recorded as a failure of that check (its run is not counted)
// and the later checks still run.
#pragma once
#include "selfcheck/SelfCheckRegistry.h"
#include "selfcheck/SelfCheckResult.h"

void runAllChecks(const SelfCheckRegistry& registry, SelfCheckResult& result);
