#include "util/FExtension.h"

int FExtension::lastDot() const {
    const int dot = path_.ReverseFind('.');
    return dot >= 1 ? dot : -1;
}

CString FExtension::ext() const {
    const int dot = lastDot();
    return dot < 0 ? CString() : path_.Mid(dot + 1);
}

CString FExtension::filename() const {
    const int dot = lastDot();
    return dot < 0 ? CString() : path_.Left(dot);
}

// Self-check of the name and extension split.

#include "selfcheck/SelfCheck.h"

namespace {

class FExtensionCheck : public SelfCheck {
public:
    using SelfCheck::SelfCheck;
    void body(SelfCheckResult& result) override {
        const FExtension ext("/one/two/three.txt");
        SELF_CHECK(result, ext.filename() == CString("/one/two/three"),
                   "ext.filename() == CString(\"/one/two/three\")");
    }
};

FExtensionCheck fExtensionCheck("FExtension");

}  // namespace
