// Linked into every test program: it runs as CTest runs it, from whatever directory it is started. The
// repository's files the tests read (goldens, corpora, data) are found from its root, temporary files stay
// where TMPDIR says (a relative TMPDIR made absolute first, as it was meant from the starting directory),
// and death tests start the program afresh rather than forking a process that may hold an earlier test's
// threads and what they registered.
#include <gtest/gtest.h>
#include <unistd.h>

#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <string>

namespace {

class RunFromRoot : public testing::Environment {
public:
    void SetUp() override {
        if (const char* tmp = std::getenv("TMPDIR"); tmp != nullptr && *tmp != '\0') {
            std::error_code error;
            const std::filesystem::path absolute = std::filesystem::absolute(tmp, error);
            if (!error) {
                ::setenv("TMPDIR", absolute.c_str(), 1);
            }
        }
        if (::chdir(VANTOR_SOURCE_ROOT) != 0) {
            std::perror("tests: cannot change into the repository's root " VANTOR_SOURCE_ROOT);
            std::exit(1);
        }
        if (std::getenv("GTEST_DEATH_TEST_STYLE") == nullptr && GTEST_FLAG_GET(death_test_style) == "fast") {
            GTEST_FLAG_SET(death_test_style, "threadsafe");
        }
    }
};

[[maybe_unused]] testing::Environment* const gRunFromRoot = testing::AddGlobalTestEnvironment(new RunFromRoot);

}  // namespace
