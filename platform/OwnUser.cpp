#include "platform/OwnUser.h"

#include <unistd.h>

#include <atomic>

namespace platform {

namespace {

// -1 while no stand-in is set.
std::atomic<long> standIn{-1};

}  // namespace

uid_t ownUser() {
    const long user = standIn.load();
    return user < 0 ? geteuid() : static_cast<uid_t>(user);
}

OwnUserStandIn::OwnUserStandIn(uid_t user) : previous_(standIn.exchange(static_cast<long>(user))) {}

OwnUserStandIn::~OwnUserStandIn() {
    standIn.store(previous_);
}

}  // namespace platform
