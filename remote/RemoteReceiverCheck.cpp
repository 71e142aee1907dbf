// The remote receiver's self-check. It has no steps: it only has to be registered, and
// running it counts a run. It is built only into the programs that name its object library.
#include "selfcheck/SelfCheck.h"

namespace {

class RemoteReceiverCheck : public SelfCheck {
public:
    using SelfCheck::SelfCheck;
    void body(SelfCheckResult&) override {}
};

RemoteReceiverCheck remoteReceiverCheck("RemoteReceivertest");

}  // namespace
