// Fresh directories of the running test's own, named by kind, test and process, so that concurrent runs and
// other tests never share one.
#pragma once
#include <gtest/gtest.h>
#include <unistd.h>

#include <filesystem>
#include <string>

#include "platform/nand/nand.h"

namespace test_directory {

// An empty directory.
inline std::filesystem::path Fresh(const std::string& kind) {
    const std::filesystem::path root =
        std::filesystem::temp_directory_path() /
        ("vantor-" + kind + "-" + std::string(testing::UnitTest::GetInstance()->current_test_info()->name()) + "-" +
         std::to_string(::getpid()));
    std::filesystem::remove_all(root);
    std::filesystem::create_directories(root);
    return root;
}

// An empty directory made the flash's root, with no faults armed.
inline std::filesystem::path FreshFlash(const std::string& kind) {
    std::filesystem::path root = Fresh(kind);
    Host::Flash::SetRoot(root.string());
    Host::Flash::ResetFaults();
    return root;
}

}  // namespace test_directory
