// The test framework's and the standard library's headers that most test files include,
// compiled once for each test program (see jv_add_test). Only headers that change with the
// system belong here: a header of our own would rebuild every test of a program each time it
// changed.
#pragma once

#include <gtest/gtest.h>

#include <filesystem>
#include <functional>
#include <map>
#include <memory>
#include <string>
#include <vector>
