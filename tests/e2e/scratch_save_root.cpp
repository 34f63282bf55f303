// Engines that tests start in this process without a save root would make "vantor-save" in the working
// directory (the source tree under ctest). Each test gets a scratch root of its own instead; a test that
// names one with -saveroot still gets its own. A death test's child hears no test events, so the name
// reaches it through the environment; the parent removes the folder when the test ends.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdlib>
#include <filesystem>
#include <string>

#include "platform/nand/nand.h"

namespace {

constexpr const char* kRootVariable = "VANTOR_TEST_SAVE_ROOT";

class ScratchSaveRoot final : public testing::EmptyTestEventListener {
public:
    void OnTestStart(const testing::TestInfo& test) override {
        std::string name = std::string("vantor-test-save-") + test.test_suite_name() + "." + test.name();
        std::replace(name.begin(), name.end(), '/', '_');
        mRoot = std::filesystem::temp_directory_path() / name;
        ::setenv(kRootVariable, mRoot.c_str(), 1);
        Host::Flash::SetRoot(mRoot.string());
    }
    void OnTestEnd(const testing::TestInfo&) override {
        std::error_code ignored;
        std::filesystem::remove_all(mRoot, ignored);
        ::unsetenv(kRootVariable);
    }

private:
    std::filesystem::path mRoot;
};

// Runs in every process, a death test's child included.
class InheritedSaveRoot final : public testing::Environment {
public:
    void SetUp() override {
        if (const char* root = std::getenv(kRootVariable); root != nullptr && root[0] != 0) {
            Host::Flash::SetRoot(root);
        }
    }
};

[[maybe_unused]] const bool gScratchSaveRoot = [] {
    testing::UnitTest::GetInstance()->listeners().Append(new ScratchSaveRoot);
    testing::AddGlobalTestEnvironment(new InheritedSaveRoot);
    return true;
}();

}  // namespace
