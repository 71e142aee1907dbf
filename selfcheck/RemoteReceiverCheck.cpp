// The remote receiver's self-check. It has no steps: it only has to be registered, and
// running it counts a run. It stands here until the remote receiver classes exist, then
// moves into their source file.
#include "selfcheck/SelfCheck.h"

namespace {

class RemoteReceiverCheck : public SelfCheck {
public:
    using SelfCheck::SelfCheck;
    void body(SelfCheckResult&) override {}
};

RemoteReceiverCheck remoteReceiverCheck("RemoteReceivertest");

}  // namespace
