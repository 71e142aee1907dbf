#include "tests/support/SettingsNamesWatch.h"

#include <mutex>
#include <set>
#include <string>
#include <utility>

#include "util/Settings.h"
#include "util/SettingsNames.h"

namespace {

std::mutex unlistedLock;
std::set<std::pair<std::string, std::string>>& unlisted() {
    static std::set<std::pair<std::string, std::string>> seen;
    return seen;
}

void watch(const char* keyPath, const char* name) {
    if (settings::isListed(keyPath, name))
        return;
    std::lock_guard lock(unlistedLock);
    unlisted().emplace(keyPath, name);
}

// gtest takes environments added before it starts, and owns them.
::testing::Environment* const installed =
    ::testing::AddGlobalTestEnvironment(new SettingsNamesWatch);

}  // namespace

void SettingsNamesWatch::SetUp() {
    Settings::observe(watch);
}

void SettingsNamesWatch::TearDown() {
    // The observer stays: a thread the test left behind may still read a value.
    std::lock_guard lock(unlistedLock);
    for (const auto& [keyPath, name] : unlisted())
        ADD_FAILURE() << "settings value \"" << name << "\" under \"" << keyPath
                      << "\" is not in the table of settings names";
    unlisted().clear();
}
