// The user whose files the program takes as its own (a leftover it may remove, a lock file
// it may reuse): the effective user. A test may stand in for another user for a while, so
// that "a file of someone else's" can be tried by a contributor's tests too, which do not run
// as root and cannot give a file away.
#pragma once

#include <sys/types.h>

namespace platform {

uid_t ownUser();

// For the rest of a scope the program takes `user` as its own.
class OwnUserStandIn {
public:
    explicit OwnUserStandIn(uid_t user);
    OwnUserStandIn(const OwnUserStandIn&) = delete;
    OwnUserStandIn& operator=(const OwnUserStandIn&) = delete;
    ~OwnUserStandIn();

private:
    long previous_;
};

}  // namespace platform
