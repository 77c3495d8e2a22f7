#pragma once
// What every Windows test file starts with: the system's and the test framework's
// headers, parsed once for each test program (cmake/Warnings.cmake).

#include <windows.h>

#include <gtest/gtest.h>

#include <algorithm>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <vector>
