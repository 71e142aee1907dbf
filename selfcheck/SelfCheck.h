// A self-check: a named routine that drives one class through fixed steps and records each
// condition that does not hold in a SelfCheckResult. Each check is a subclass overriding
// body(), with exactly one static instance in the source file of the class it exercises:
//
//     class CSongCheck : public SelfCheck {
//     public:
//         using SelfCheck::SelfCheck;
//         void body(SelfCheckResult& result) override;
//     };
//     static CSongCheck songCheck("CSongFunctions");
//
// Constructing the instance registers it (SelfCheckRegistry), during static initialisation.
// Nothing in the programs runs the checks; the test runners do.
//
// Object files that nothing references are dropped from static libraries, and their checks
// with them: a program that must carry every check links its libraries whole.
#pragma once
#include "platform/CString.h"
#include "selfcheck/SelfCheckResult.h"

class SelfCheck {
public:
    // Keeps the name and registers the check.
    explicit SelfCheck(CString name);
    SelfCheck(const SelfCheck&) = delete;
    SelfCheck& operator=(const SelfCheck&) = delete;

    // body(), then countRun(). Exceptions from the code under test pass through uncounted:
    // the caller decides what a throwing check means.
    virtual void run(SelfCheckResult& result);
    // The check's steps. A failed condition never ends the body: every step runs.
    virtual void body(SelfCheckResult& result) = 0;

    // Records a failure of the condition text unless holds; returns holds, so that a step
    // can skip reading through something that is not there.
    bool expect(SelfCheckResult& result, bool holds, const char* condition, const char* file,
                int line) const;

    CString name;

protected:
    // Checks are static objects, never deleted through the base.
    ~SelfCheck() = default;
};

// A condition step inside body(): cond is evaluated once, text is the condition's fixed text.
#define SELF_CHECK(result, cond, text) \
    expect((result), static_cast<bool>(cond), (text), __FILE__, __LINE__)
