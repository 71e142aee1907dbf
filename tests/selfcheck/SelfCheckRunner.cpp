/*
 * Drives a registry's checks by index, turning an exception into one more entry in the shared
 * result.
 */
#include "tests/selfcheck/SelfCheckRunner.h"

#include <exception>

#include "selfcheck/SelfCheck.h"

void runAllChecks(const SelfCheckRegistry& registry, SelfCheckResult& result) {
    for (int i = 0; i < registry.size(); ++i) {
        SelfCheck* check = registry.at(i);
        CString what;
        try {
            check->run(result);
            continue;
        } catch (const std::exception& e) {
            what = e.what();
        } catch (...) {
            what = "unknown exception";
        }
        // Reached only after a throw; file and line are the runner's own.
        result.addFailure(SelfCheckFailure("exception: " + what, check->name, __FILE__, __LINE__));
    }
}
