#include "selfcheck/SelfCheckResult.h"

void SelfCheckResult::addFailure(SelfCheckFailure failure) {
    log += failure.text();
    failures += 1;
}
