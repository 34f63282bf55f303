// Golden files: a test's expected output, checked in beside the test. Running the tests with
// VANTOR_UPDATE_GOLDEN=1 rewrites every golden file with what its test produced, for a change of output
// made on purpose; the rewritten files are then reviewed and committed like code.
#pragma once
#include <gtest/gtest.h>

#include <string>

namespace golden {

// Whether this run rewrites golden files (VANTOR_UPDATE_GOLDEN=1).
[[nodiscard]] bool Updating();

// Compares actual with the golden file at path (from the repository root, where tests run). When
// updating, writes actual there instead and succeeds unless the write fails.
[[nodiscard]] testing::AssertionResult Matches(const std::string& path, const std::string& actual);

}  // namespace golden
