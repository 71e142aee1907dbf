#include "selfcheck/SelfCheck.h"

#include <utility>

#include "selfcheck/SelfCheckRegistry.h"

SelfCheck::SelfCheck(CString name) : name(std::move(name)) {
    SelfCheckRegistry::add(this);
}

void SelfCheck::run(SelfCheckResult& result) {
    body(result);
    result.countRun();
}

bool SelfCheck::expect(SelfCheckResult& result, bool holds, const char* condition, const char* file,
                       int line) const {
    if (!holds)
        result.addFailure(SelfCheckFailure(condition, name, file, line));
    return holds;
}
