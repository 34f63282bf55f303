// The rules write a running trace of every game they play. A test's trace is kept back while it runs and
// shown only when the test fails, so that a passing run is silent and a failing one still tells its story.
#include <gtest/gtest.h>

#include <cstdio>
#include <memory>

#include "platform/os/os_report.h"

namespace {

class QuietTrace final : public testing::EmptyTestEventListener {
public:
    void OnTestStart(const testing::TestInfo&) override { mCapture = std::make_unique<Host::ReportCapture>(); }

    void OnTestEnd(const testing::TestInfo& info) override {
        if (mCapture == nullptr) {
            return;
        }
        const std::string text = mCapture->Text();
        mCapture.reset();
        if (info.result()->Failed() && !text.empty()) {
            std::fprintf(stderr, "--- trace of %s.%s ---\n%s", info.test_suite_name(), info.name(), text.c_str());
        }
    }

private:
    std::unique_ptr<Host::ReportCapture> mCapture;
};

// Appended before the tests run: gtest owns the listener from here on.
const bool gQuietTraceInstalled = [] {
    testing::UnitTest::GetInstance()->listeners().Append(new QuietTrace);
    return true;
}();

}  // namespace
