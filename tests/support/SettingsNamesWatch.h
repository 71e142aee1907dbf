// Watches every settings value a test program's code reads, writes or removes through
// Settings, and fails the test run that used a name the table of settings names leaves out.
// A test program linked with it installs it before main, so the whole suite drives the check.
#pragma once

#include <gtest/gtest.h>

class SettingsNamesWatch : public ::testing::Environment {
public:
    void SetUp() override;
    // Fails once for each unlisted key path and name seen since SetUp.
    void TearDown() override;
};
