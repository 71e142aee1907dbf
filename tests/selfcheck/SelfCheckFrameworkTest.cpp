// The framework on its own: registration order, the failure line's exact format, counting,
// growth of the registry, and a throwing check caught by the runner.
#include <gtest/gtest.h>

#include <stdexcept>
#include <string>

#include "selfcheck/SelfCheck.h"
#include "selfcheck/SelfCheckRegistry.h"
#include "tests/selfcheck/SelfCheckRunner.h"

namespace {

// Set by FailingProbe when its body runs, so a test must run the probe before it builds the
// expected text from this.
int probeLine = 0;

class FailingProbe : public SelfCheck {
public:
    using SelfCheck::SelfCheck;
    void body(SelfCheckResult& result) override {
        // Both conditions fail; the second still runs after the first.
        probeLine = __LINE__ + 1;
        // The two checks must stay on consecutive lines right after the assignment: the expected
        // texts use probeLine for the first and probeLine + 1 for the second.
        SELF_CHECK(result, 1 == 2, "1 == 2");
        SELF_CHECK(result, false, "a \"quoted\" text");
        ++bodies;
    }
    int bodies = 0;
};

class EmptyProbe : public SelfCheck {
public:
    using SelfCheck::SelfCheck;
    void body(SelfCheckResult&) override {}
};

class ThrowingProbe : public SelfCheck {
public:
    using SelfCheck::SelfCheck;
    void body(SelfCheckResult&) override { throw std::runtime_error("scratch file gone"); }
};

// Constructing a check registers it, and objects of one source file are constructed in declaration
// order, so these three hold indexes 0, 1 and 2. Reordering them or adding a fourth breaks the
// tests that count on it.
FailingProbe failingProbe("Probe");
ThrowingProbe throwingProbe("Thrower");
EmptyProbe emptyProbe("Probe");

TEST(SelfCheckFramework, RegistersStaticChecksInDeclarationOrderNamesRepeating) {
    const SelfCheckRegistry& registry = SelfCheckRegistry::instance();
    // An ASSERT, because the at() calls below need three entries.
    ASSERT_EQ(registry.size(), 3);
    EXPECT_EQ(registry.at(0), &failingProbe);
    EXPECT_EQ(registry.at(1), &throwingProbe);
    EXPECT_EQ(registry.at(2), &emptyProbe);
    EXPECT_EQ(registry.at(2)->name, "Probe");
}

TEST(SelfCheckFramework, FailureLineHasItsExactFormatAndEveryStepRuns) {
    SelfCheckResult result;
    failingProbe.run(result);
    const std::string line1 =
        "Probe failure: \"1 == 2\" line: " + std::to_string(probeLine) + " in " + __FILE__ + "\r\n";
    const std::string line2 =
        "Probe failure: \"a \"quoted\" text\" line: " + std::to_string(probeLine + 1) + " in " +
        __FILE__ + "\r\n";
    // The inner quotes of the second text appear unescaped, and the entries follow each other with
    // only "\r\n" between.
    EXPECT_EQ(std::string(result.log), line1 + line2);
    EXPECT_EQ(result.failures, 2);
    // Failures count conditions, runs count calls: two failed conditions in one call give 2 and 1.
    EXPECT_EQ(result.runs, 1);

    // A second run against the same result repeats both lines.
    failingProbe.run(result);
    EXPECT_EQ(std::string(result.log), line1 + line2 + line1 + line2);
    EXPECT_EQ(result.failures, 4);
    EXPECT_EQ(result.runs, 2);
}

TEST(SelfCheckFramework, CheckWithoutConditionsCountsARunOnly) {
    SelfCheckResult result;
    emptyProbe.run(result);
    EXPECT_EQ(result.runs, 1);
    EXPECT_EQ(result.failures, 0);
    EXPECT_TRUE(result.log.IsEmpty());
}

TEST(SelfCheckFramework, LongTextsAreNeverCut) {
    const CString condition(std::string(3000, 'c').c_str());
    const CString file(std::string(2000, 'f').c_str());
    SelfCheckResult result;
    result.addFailure(SelfCheckFailure(condition, "Long", file, 7));
    EXPECT_EQ(std::string(result.log), "Long failure: \"" + std::string(condition) +
                                           "\" line: 7 in " + std::string(file) + "\r\n");
}

TEST(SelfCheckFramework, RegistryCapacityDoublesFromOne) {
    SelfCheckRegistry registry;
    EXPECT_EQ(registry.capacity(), 0);
    // Growth happens only when the array is full: the third append goes from 2 to 4, the fifth
    // from 4 to 8, the ninth from 8 to 16.
    const int expected[] = {1, 2, 4, 4, 8, 8, 8, 8, 16};
    for (int i = 0; i < 9; ++i) {
        // The same pointer goes in nine times and each one counts. The registry is a local one, so
        // the shared instance keeps its three checks.
        registry.append(&emptyProbe);
        EXPECT_EQ(registry.capacity(), expected[i]) << "after " << i + 1;
    }
    EXPECT_EQ(registry.size(), 9);
}

TEST(SelfCheckFramework, RunnerRecordsAThrowingCheckAndRunsTheRest) {
    SelfCheckResult result;
    runAllChecks(SelfCheckRegistry::instance(), result);
    EXPECT_EQ(result.runs, 2);  // the thrower's run is not counted
    // Two from FailingProbe's conditions and one for the exception; EmptyProbe, which comes after
    // the thrower, brings the runs to 2.
    EXPECT_EQ(result.failures, 3);
    EXPECT_NE(std::string(result.log).find("Thrower failure: \"exception: scratch file gone\""),
              std::string::npos)
        << result.log;
}

}  // namespace
