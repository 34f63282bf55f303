/*
 * Compares a test's text with its stored file byte for byte, or overwrites that file when the
 * environment asks for it. The whole texts are compared first; only when they differ are both
 * walked line by line to find the line to report.
 */
#include "tests/support/golden.h"

#include <cstdlib>
#include <cstring>
#include <fstream>
#include <sstream>

namespace golden {

bool Updating() {
    const char* value = std::getenv("VANTOR_UPDATE_GOLDEN");
    // Only the exact value 1 counts: unset, empty, "0" or "true" all leave the run comparing.
    return value != nullptr && std::strcmp(value, "1") == 0;
}

testing::AssertionResult Matches(const std::string& path, const std::string& actual) {
    if (Updating()) {
        std::ofstream out(path, std::ios::binary | std::ios::trunc);
        out << actual;
        // Closed before the check, since buffered text may only fail to reach the disk when it is
        // flushed here.
        out.close();
        if (!out) {
            return testing::AssertionFailure() << "cannot write the golden file " << path;
        }
        return testing::AssertionSuccess();
    }
    std::ifstream in(path, std::ios::binary);
    if (!in) {
        return testing::AssertionFailure()
               << "no golden file " << path << " (VANTOR_UPDATE_GOLDEN=1 writes it from this run)";
    }
    std::stringstream expected;
    expected << in.rdbuf();
    if (expected.str() == actual) {
        return testing::AssertionSuccess();
    }
    // The first differing line is enough to see what changed; the whole text would drown it.
    std::istringstream want(expected.str());
    std::istringstream got(actual);
    std::string wantLine;
    std::string gotLine;
    int line = 0;
    while (true) {
        ++line;
        // Both texts are read on every round so that they stay at the same line number.
        const bool moreWant = static_cast<bool>(std::getline(want, wantLine));
        const bool moreGot = static_cast<bool>(std::getline(got, gotLine));
        // Reached when the texts differ but no line does: "a\n" and "a" both read as the single
        // line "a".
        if (!moreWant && !moreGot) {
            return testing::AssertionFailure() << path << " differs from this run only in its line ends";
        }
        if (!moreWant || !moreGot || wantLine != gotLine) {
            return testing::AssertionFailure()
                   << path << " differs at line " << line << "\n  golden: " << (moreWant ? wantLine : "<end>")
                   << "\n  actual: " << (moreGot ? gotLine : "<end>")
                   << "\n(a change made on purpose: rerun with VANTOR_UPDATE_GOLDEN=1 and review the diff)";
        }
    }
}

}  // namespace golden
